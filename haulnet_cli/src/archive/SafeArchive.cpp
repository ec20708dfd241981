#include "archive/SafeArchive.h"

#include "archive/ArchiveLinks.h"
#include "archive/DiskLinks.h"
#include "archive/MappedBuffer.h"
#include "archive/Utf8Names.h"
#include "core/ArchiveApi.h"
#include "core/ZlibApi.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;

std::string errorText(archive* handle, const char* fallback) {
    const char* text = ArchiveApi::get().error_string(handle);
    return text != nullptr ? text : fallback;
}

ReadArchive newReader() {
    const ArchiveApi& api = ArchiveApi::get();
    return ReadArchive(api.read_new(), api.read_free);
}

void openMemory(archive* reader, std::string_view bytes) {
    if (ArchiveApi::get().read_open_memory(reader, bytes.data(), bytes.size()) != ARCHIVE_OK) {
        throw ArchiveError(errorText(reader, "not a tar or zip archive"));
    }
}

// The gzip trailer's size of the inflated data (modulo 4 GiB): a hint for the buffer.
std::size_t gzipSizeHint(std::string_view bytes, std::size_t limit) {
    std::size_t size = 0;
    for (int i = 4; i >= 1; --i) {
        size = (size << 8) |
               static_cast<unsigned char>(bytes[bytes.size() - static_cast<std::size_t>(i)]);
    }
    return std::min(size, limit);
}

[[noreturn]] void tooLarge(std::size_t limit) {
    throw ArchiveError("The archive unpacks to more than " + std::to_string(limit >> 20) + " MiB");
}

bool isGzip(std::string_view bytes) {
    return bytes.size() >= 18 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// Servers and tape tools pad a file to a block with zeros, which gzip, tar and bsdtar skip.
bool onlyZeros(const Bytef* bytes, uInt size) {
    return std::all_of(bytes, bytes + size, [](Bytef byte) { return byte == 0; });
}

// A gzip stream (members one after the other, as gzip allows) inflated into one buffer, with
// zeros after its last member skipped.
MappedBuffer gunzip(std::string_view bytes, std::size_t limit) {
    const ZlibApi& zlib = ZlibApi::get();
    z_stream stream{};
    if (zlib.init(&stream, 16 + MAX_WBITS, ZLIB_VERSION, sizeof(z_stream)) != Z_OK) {
        throw ArchiveError("zlib cannot inflate");
    }
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, zlib.end);
    MappedBuffer plain;
    // Room beyond the hint, so the stream's end is read without growing the buffer.
    plain.reserveMore(gzipSizeHint(bytes, limit) + (1u << 16));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    for (;;) {
        if (plain.size() >= limit) {
            tooLarge(limit);
        }
        plain.reserveMore(1u << 16);
        const std::size_t room =
            std::min({plain.room(), limit - plain.size(), std::size_t{1} << 30});
        stream.next_out = reinterpret_cast<Bytef*>(plain.tail());
        stream.avail_out = static_cast<uInt>(room);
        const int status = zlib.run(&stream, Z_NO_FLUSH);
        plain.grow(room - stream.avail_out);
        if (status == Z_STREAM_END) {
            if (onlyZeros(stream.next_in, stream.avail_in)) {
                return plain;
            }
            zlib.reset(&stream);
            continue;
        }
        if (status != Z_OK && !(status == Z_BUF_ERROR && stream.avail_out == 0)) {
            throw ArchiveError(stream.msg != nullptr ? std::string("gzip: ") + stream.msg
                                                     : std::string("truncated gzip data"));
        }
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            throw ArchiveError("truncated gzip data");
        }
    }
}

// The inflated bytes of an xz-compressed archive; empty when it is not compressed.
MappedBuffer unxz(std::string_view bytes, std::size_t limit) {
    const ArchiveApi& api = ArchiveApi::get();
    ReadArchive reader = newReader();
    api.read_support_filter_xz(reader.get());
    api.read_support_format_raw(reader.get());
    openMemory(reader.get(), bytes);
    MappedBuffer plain;
    if (api.filter_code(reader.get(), 0) == ARCHIVE_FILTER_NONE) {
        return plain;
    }
    archive_entry* entry = nullptr;
    if (api.read_next_header(reader.get(), &entry) != ARCHIVE_OK) {
        throw ArchiveError(errorText(reader.get(), "damaged archive"));
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while (true) {
        const int status = api.read_data_block(reader.get(), &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            return plain;
        }
        if (status != ARCHIVE_OK) {
            throw ArchiveError(errorText(reader.get(), "damaged archive"));
        }
        if (size > limit - plain.size()) {
            tooLarge(limit);
        }
        plain.append(block, size);
    }
}

// The inflated bytes of a gzip- or xz-compressed archive; empty when it is not compressed.
MappedBuffer inflate(std::string_view bytes, std::size_t limit) {
    MappedBuffer plain = isGzip(bytes) ? gunzip(bytes, limit) : unxz(bytes, limit);
    if (plain.size() == 0 && isGzip(bytes)) {
        throw ArchiveError("The archive is empty");
    }
    return plain;
}

// A reader of an uncompressed tar or a zip.
ReadArchive openPlain(std::string_view bytes) {
    const ArchiveApi& api = ArchiveApi::get();
    ReadArchive reader = newReader();
    api.read_support_format_tar(reader.get());
    api.read_support_format_zip(reader.get());
    openMemory(reader.get(), bytes);
    return reader;
}

// Calls visit for every member header; throws on a damaged archive and past `maxMembers`.
template <typename Visit>
void forEachMember(archive* reader, std::size_t maxMembers, Visit&& visit) {
    const ArchiveApi& api = ArchiveApi::get();
    archive_entry* entry = nullptr;
    std::size_t members = 0;
    while (true) {
        const int status = api.read_next_header(reader, &entry);
        if (status == ARCHIVE_EOF) {
            return;
        }
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            throw ArchiveError(errorText(reader, "damaged archive"));
        }
        if (++members > maxMembers) {
            throw ArchiveError("The archive holds more than " + std::to_string(maxMembers) +
                               " members");
        }
        visit(entry);
    }
}

std::string nameOf(archive_entry* entry) {
    const char* name = ArchiveApi::get().entry_pathname(entry);
    return name != nullptr ? name : "";
}

// "zip archive" for a zip (it starts with a local header, or is the end record alone), else
// "tar archive".
std::string kindOf(std::string_view plain) {
    const bool zip = plain.size() >= 4 && plain.substr(0, 2) == "PK" &&
                     ((plain[2] == 3 && plain[3] == 4) || (plain[2] == 5 && plain[3] == 6));
    return zip ? "zip archive" : "tar archive";
}

// A member path: relative, no "..", inside the folder. Returns it without "." parts.
fs::path memberPath(const std::string& name, const fs::path& folder, const std::string& kind) {
    const auto traversal = [&kind](const std::string& what) {
        throw ArchiveError::traversal(kind, what);
    };
    const fs::path path(name);
    if (name.empty() || path.is_absolute()) {
        traversal(name);
    }
    fs::path clean;
    for (const auto& part : path) {
        if (part == "..") {
            traversal(name);
        }
        if (part != "." && !part.empty()) {
            clean /= part;
        }
    }
    if (!is_within_directory((folder / clean).string(), folder.string())) {
        traversal(name);
    }
    return clean;
}

void checkMember(archive_entry* entry, const fs::path& folder, const std::string& kind,
                 ArchiveLinks& links) {
    const ArchiveApi& api = ArchiveApi::get();
    const std::string name = nameOf(entry);
    const fs::path clean = memberPath(name, folder, kind);
    if (const char* hardlink = api.entry_hardlink(entry)) {
        try {
            links.addHard({clean, memberPath(hardlink, folder, kind).string(), name});
        } catch (const ArchiveError&) {
            throw ArchiveError::traversal(kind, "link " + name + " -> " + hardlink);
        }
        return;
    }
    const auto type = api.entry_filetype(entry);
    // "./" stands for the folder itself, which only a folder member may name.
    if (clean.empty() && type != AE_IFDIR) {
        throw ArchiveError::traversal(kind, name);
    }
    if (type == AE_IFLNK) {
        const char* target = api.entry_symlink(entry);
        links.addSymbolic({clean, target != nullptr ? target : "", name});
        return;
    }
    if (type != AE_IFREG && type != AE_IFDIR) {
        throw ArchiveError("Refusing member " + name + ": not a file, folder or link");
    }
    if (!clean.empty()) {
        links.addOther(clean);
    }
}

// What the members may hold.
struct Bounds {
    std::size_t members;
    std::size_t unpackedBytes; // of all members' data together
    const std::string& kind;   // "tar archive" or "zip archive"
};

// Hands each block of the current member's data to `take`, up to the member's end.
template <typename Take> void forEachDataBlock(archive* reader, Take&& take) {
    const ArchiveApi& api = ArchiveApi::get();
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while (true) {
        const int status = api.read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            return;
        }
        if (status != ARCHIVE_OK) {
            throw ArchiveError(errorText(reader, "damaged archive"));
        }
        take(block, size, offset);
    }
}

void copyData(archive* reader, archive* writer) {
    const ArchiveApi& api = ArchiveApi::get();
    forEachDataBlock(reader, [&](const void* block, size_t size, la_int64_t offset) {
        if (api.write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
            throw ArchiveError(errorText(writer, "write failed"));
        }
    });
}

using DiskWriter = std::unique_ptr<archive, decltype(&archive_write_free)>;

// libarchive reads the process's umask at each member and makes every folder on the way to a
// member with it, so the members are written under one that keeps group and others from
// writing: no folder of the unpacking is wider than 0755, whatever umask the tool was started
// with. The umask is only ever narrowed meanwhile, never widened.
class NarrowedUmask {
public:
    NarrowedUmask() : given_(::umask(0077)) { ::umask(given_ | 0022); }
    ~NarrowedUmask() { ::umask(given_); }
    NarrowedUmask(const NarrowedUmask&) = delete;
    NarrowedUmask& operator=(const NarrowedUmask&) = delete;

private:
    mode_t given_;
};

DiskWriter newDiskWriter() {
    const ArchiveApi& api = ArchiveApi::get();
    DiskWriter writer(api.write_disk_new(), api.write_free);
    // Member names were checked before and are written below the folder's absolute path, so
    // the writer's own absolute-path refusal would refuse every member.
    api.write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME |
                                                 ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                 ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    return writer;
}

// A hard link is written only to what is no symbolic link on disk either.
void refuseHardLinkToSymlink(const fs::path& source, const std::string& name,
                             const std::string& hardlink) {
    struct stat info {};
    if (::lstat(source.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        throw ArchiveError("Refusing hard link " + name + " -> " + hardlink +
                           ": it names a symbolic link");
    }
}

// Writes the members `select` accepts below `base`; notes every link written in `written`.
std::size_t writeMembers(std::string_view plain, const Bounds& bounds, const fs::path& base,
                         const SafeArchive::MemberFilter& select, ArchiveLinks& written) {
    const ArchiveApi& api = ArchiveApi::get();
    const Utf8Names utf8;
    ReadArchive reader = openPlain(plain);
    const NarrowedUmask umask;
    DiskWriter writer = newDiskWriter();
    std::size_t count = 0;
    forEachMember(reader.get(), bounds.members, [&](archive_entry* entry) {
        const std::string name = nameOf(entry);
        const fs::path clean = memberPath(name, base, bounds.kind);
        // The folder itself keeps its own times and permissions.
        if (clean.empty() || (select && !select(name))) {
            return;
        }
        api.entry_set_pathname(entry, (base / name).c_str());
        std::optional<ArchiveLinks::Link> hard;
        std::optional<ArchiveLinks::Link> symbolic;
        if (const char* hardlink = api.entry_hardlink(entry)) {
            const std::string source = hardlink;
            refuseHardLinkToSymlink(base / source, name, source);
            hard = ArchiveLinks::Link{clean, source, name};
            api.entry_set_hardlink(entry, (base / source).c_str());
        } else if (api.entry_filetype(entry) == AE_IFLNK) {
            const char* target = api.entry_symlink(entry);
            symbolic = ArchiveLinks::Link{clean, target != nullptr ? target : "", name};
        }
        api.entry_set_perm(entry, api.entry_perm(entry) & 0777);
        if (api.write_header(writer.get(), entry) != ARCHIVE_OK) {
            throw ArchiveError(errorText(writer.get(), "write failed"));
        }
        // Only a name this unpacking wrote is ever removed again: one it was refused to write
        // may be what a link on disk leads to.
        if (hard) {
            written.addHard(std::move(*hard));
        } else if (symbolic) {
            written.addSymbolic(std::move(*symbolic));
        }
        copyData(reader.get(), writer.get());
        if (api.write_finish_entry(writer.get()) != ARCHIVE_OK) {
            throw ArchiveError(errorText(writer.get(), "write failed"));
        }
        ++count;
    });
    if (api.write_close(writer.get()) != ARCHIVE_OK) {
        throw ArchiveError(errorText(writer.get(), "write failed"));
    }
    return count;
}

// Reads one member's data, counting it against the bytes `left` for the whole archive: a tar is
// bounded when it is inflated, but each member of a zip is inflated only as it is read.
void countData(archive* reader, std::size_t limit, std::size_t& left) {
    forEachDataBlock(reader, [&](const void*, size_t size, la_int64_t) {
        if (size > left) {
            tooLarge(limit);
        }
        left -= size;
    });
}

// Checks every member for unpacking into `folder`, also against the links already there; returns
// the links there that lead outside already.
ArchiveLinks::Paths checkMembers(std::string_view plain, const Bounds& bounds,
                                 const std::string& folder, const std::string& linkFolder) {
    const Utf8Names utf8;
    ReadArchive reader = openPlain(plain);
    ArchiveLinks links(bounds.kind);
    bool any = false;
    std::size_t left = bounds.unpackedBytes;
    forEachMember(reader.get(), bounds.members, [&](archive_entry* entry) {
        checkMember(entry, folder, bounds.kind, links);
        countData(reader.get(), bounds.unpackedBytes, left);
        any = true;
    });
    if (!any) {
        throw ArchiveError("The archive holds no files");
    }
    return links.check(linkFolder, DiskLinks::collect(fs::absolute(folder) / linkFolder));
}

} // namespace

bool is_within_directory(const std::string& path, const std::string& folder) {
    std::error_code ec;
    const auto normal = [&ec](const std::string& text) {
        fs::path result = fs::absolute(text, ec).lexically_normal();
        // "/x/" and "/x" are the same folder.
        if (!result.has_filename() && result.has_parent_path() && result != result.root_path()) {
            result = result.parent_path();
        }
        return result;
    };
    const fs::path inner = normal(path);
    const fs::path outer = normal(folder);
    auto it = inner.begin();
    for (const auto& part : outer) {
        if (it == inner.end() || *it != part) {
            return false;
        }
        ++it;
    }
    return true;
}

SafeArchive::SafeArchive(std::string bytes, std::size_t maxUnpackedBytes, std::size_t maxMembers)
    : inflated_(inflate(bytes, maxUnpackedBytes)), maxMembers_(maxMembers),
      maxUnpackedBytes_(maxUnpackedBytes) {
    if (inflated_.size() == 0) {
        given_ = std::move(bytes);
        plain_ = given_;
    } else {
        plain_ = inflated_.view();
    }
    kind_ = kindOf(plain_);
}

std::vector<std::string> SafeArchive::memberNames() const {
    std::vector<std::string> names;
    const Utf8Names utf8;
    ReadArchive reader = openPlain(plain_);
    forEachMember(reader.get(), maxMembers_,
                  [&](archive_entry* entry) { names.push_back(nameOf(entry)); });
    return names;
}

void SafeArchive::check(const std::string& folder, const std::string& linkFolder) const {
    checkMembers(plain_, {maxMembers_, maxUnpackedBytes_, kind_}, folder, linkFolder);
}

std::size_t SafeArchive::unpackInto(const std::string& folder, const MemberFilter& select,
                                    const std::string& linkFolder) const {
    const Bounds bounds{maxMembers_, maxUnpackedBytes_, kind_};
    const ArchiveLinks::Paths outsideBefore = checkMembers(plain_, bounds, folder, linkFolder);
    const fs::path base = fs::absolute(folder);
    ArchiveLinks written(kind_);
    std::size_t count = 0;
    try {
        count = writeMembers(plain_, bounds, base, select, written);
    } catch (...) {
        // What was written before the failure stays for the caller, so it is held to the
        // same walk; the failure itself is what the caller hears of.
        written.removeLeadingOutside(base, linkFolder, outsideBefore);
        throw;
    }
    written.confirmOnDisk(base, linkFolder, outsideBefore);
    return count;
}

void check_and_unpack_tar(std::string archive, const std::string& folder) {
    SafeArchive(std::move(archive)).unpackInto(folder);
}

} // namespace hn::cli
