#pragma once

// Lets bubbling events climb from a graphics object to its parent items and
// then to the first view of its scene. Safe to call more than once.
void installGraphicsBubbling();
