// Opening the files the engine reads (variant files, positions) safely.
#pragma once

#include <cstdio>

namespace vexlar {

// Opens path for reading when it names a regular file. A device or a pipe
// may never end, and opening a pipe would wait for a writer, so anything
// else is refused at once; null when refused or absent. How much of the file
// to read is the reader's choice.
std::FILE* open_regular_file(const char* path);

}  // namespace vexlar
