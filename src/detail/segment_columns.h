#pragma once

#include <QStringList>

// Columns of the segment table of the outdoor detailed calculation: row 0 holds these titles,
// rows 1 and following one segment each, every cell a text.
namespace SegmentColumns {

inline constexpr int Count = 20;

// The titles in column order.
const QStringList& titles();

} // namespace SegmentColumns
