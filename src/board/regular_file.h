// Opening the files the engine reads (variant files, positions) safely.
#pragma once

#include <cstdio>

namespace vexlar {

// Opens path for reading when it names a regular file of at most max_bytes.
// A device or a pipe may never end, and opening a pipe would wait for a
// writer, so anything else is refused at once; null when refused or absent.
std::FILE* open_regular_file(const char* path, long max_bytes);

}  // namespace vexlar
