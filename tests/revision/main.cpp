/*
 * Prints the program's revision and build texts, parted by a space.
 */
#include <cstdio>

#include "version.h"

int main() {
    std::printf("%s %s\n", VEXLAR_REVISION_TEXT, VEXLAR_BUILD_TEXT);
    return 0;
}
