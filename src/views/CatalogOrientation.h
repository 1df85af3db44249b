#pragma once

class Catalog;

// The stage set for the open catalog: the aspect ratio locked to the
// catalog's orientation (landscape for "H", portrait otherwise) when
// lockAspectRatio is true, then the stage turned so that the catalog stands
// upright for the way the device is held. Nothing without a stage.
void setCatalogOrientation(const Catalog *catalog, bool lockAspectRatio);
