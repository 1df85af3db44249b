#pragma once

// How the process's heap hands memory back to the system.
namespace HeapSettings {

// Large blocks (decoded pictures, read buffers) are mapped on their own from
// a fixed size on, so that each goes back to the system when freed instead
// of staying as slack between smaller blocks. glibc only; elsewhere nothing.
// Called once at the start, before the first window.
void apply();

// Hands the free pages inside the heap back to the system once the event
// loop is next reached, after a step that freed much (a large index read, a
// replaced catalog list): those pages stay counted otherwise. glibc only.
void releaseFreedLater();

} // namespace HeapSettings
