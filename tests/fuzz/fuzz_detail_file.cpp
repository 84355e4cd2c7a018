// The detail data file reader: any bytes either load a table or are refused with a message;
// a table that loads is saved and loaded again unchanged.

#include "app_error.h"
#include "detail_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const SegmentTable t = DetailFile::parse(bytes, SegmentTable());
        if (t.rowCount() < 2)
            std::abort();
        const SegmentTable again = DetailFile::parse(DetailFile::encode(t), SegmentTable());
        if (again.rows() != t.rows())
            std::abort();
    } catch (const DetailFile::NotDetailFile&) {
    } catch (const AppError&) {
    }
    return 0;
}
