#pragma once

// How the process's heap hands memory back to the system. Called once at the
// start, before the first window.
namespace HeapSettings {

// Large blocks (decoded pictures, read buffers) are mapped on their own from
// a fixed size on, so that each goes back to the system when freed instead
// of staying as slack between smaller blocks. glibc only; elsewhere nothing.
void apply();

} // namespace HeapSettings
