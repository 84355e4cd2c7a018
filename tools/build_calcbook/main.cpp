// Packs the readable calculation-book template into the archive the program embeds:
//   build_calcbook --out FILE SOURCE_DIR
// Every file under SOURCE_DIR becomes an entry named by its relative path ("/" separated),
// Deflate-compressed, "[Content_Types].xml" first and the rest sorted. Entry times are fixed so
// the same sources always give the same bytes.

#include <zip.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void pack(const fs::path& source, const fs::path& out)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), source).generic_string());
    }
    if (names.empty())
        throw std::runtime_error("no files in " + source.string());
    const std::string first = "[Content_Types].xml";
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        if ((a == first) != (b == first))
            return a == first;
        return a < b;
    });

    fs::remove(out);
    int error = 0;
    zip_t* zip = zip_open(out.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!zip)
        throw std::runtime_error("cannot create " + out.string());
    const time_t fixedTime = 1735689600; // 2025-01-01
    for (const std::string& name : names) {
        const std::string path = (source / name).string();
        zip_source_t* src = zip_source_file(zip, path.c_str(), 0, -1);
        zip_int64_t index = src ? zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            const std::string reason = zip_strerror(zip);
            zip_discard(zip);
            throw std::runtime_error(path + ": " + reason);
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(zip, zip_uint64_t(index), fixedTime, 0);
    }
    if (zip_close(zip) != 0) {
        const std::string reason = zip_strerror(zip);
        zip_discard(zip);
        throw std::runtime_error(out.string() + ": " + reason);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "--out") {
        std::cerr << "usage: build_calcbook --out FILE SOURCE_DIR\n";
        return 2;
    }
    try {
        pack(argv[3], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "build_calcbook: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
