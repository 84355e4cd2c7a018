#pragma once

#include "segment_table.h"

class StormCalcSession;

// Computes the chain of segments from the top row down, through the session's driver, and writes
// the results into the table. recheck: diameters and water depths in the table are kept and only
// checked; otherwise they are chosen. Messages go through ui(); the loop stops at the first row
// that fails, rows above it keep their new results. The session must be in mode 4.
// Returns true when every row was calculated (false also for an empty table, which is ignored).
bool DetailCalcNetwork(StormCalcSession& session, SegmentTable& table, bool recheck);
