/*
 * Scans a piece set type by type and stops at the first capture that can be opened or blocked off
 * a straight line.
 */
#include "board/check.h"

namespace vexlar {

bool discoveries_only_along_lines(const piece_set& ps) {
    for (int t = 0; t < ps.type_count; ++t) {
        const movement_descriptor cd = ps.capture_descriptor[t];
        if (cd & hopper_dirs_mask) return false;
        if (const int index = stepper_index(cd))
            for (int dir = 0; dir < 8; ++dir)
                if (step_count(stepper_patterns[index], dir) > 1) return false;
        // The second leg is flagged only in the move descriptor.
        if ((cd & has_leaper) && (ps.move_descriptor[t] & has_second_leg)) return false;
    }
    return true;
}

}  // namespace vexlar
