#include "selfupdate/ReleaseArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hn::cli {
namespace {

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;

ReadArchive openArchive(const std::string& bytes) {
    ReadArchive reader(archive_read_new(), &archive_read_free);
    archive_read_support_filter_xz(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        throw ArchiveError(archive_error_string(reader.get()) ? archive_error_string(reader.get())
                                                              : "not an xz-compressed tar archive");
    }
    return reader;
}

std::string readError(archive* reader) {
    const char* text = archive_error_string(reader);
    return text != nullptr ? text : "damaged archive";
}

// Calls visit for every member header; throws on a damaged archive.
void forEachMember(archive* reader, const std::function<void(archive_entry*)>& visit) {
    archive_entry* entry = nullptr;
    while (true) {
        const int status = archive_read_next_header(reader, &entry);
        if (status == ARCHIVE_EOF) {
            return;
        }
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            throw ArchiveError(readError(reader));
        }
        visit(entry);
    }
}

// A path of the archive, made lexical: "a/./b/" -> "a/b". Nothing when it would climb out.
std::optional<std::filesystem::path> inside(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute()) {
        return std::nullopt;
    }
    std::filesystem::path normal;
    for (const auto& part : path) {
        if (part == "..") {
            if (normal.empty()) {
                return std::nullopt;
            }
            normal = normal.parent_path();
        } else if (part != "." && !part.empty()) {
            normal /= part;
        }
    }
    return normal;
}

bool underTop(const std::filesystem::path& normal, const std::string& top) {
    auto it = normal.begin();
    return it != normal.end() && *it == top;
}

void checkMember(archive_entry* entry, const std::string& top) {
    const char* rawName = archive_entry_pathname(entry);
    const std::string name = rawName != nullptr ? rawName : "";
    const std::filesystem::path path(name);
    if (path.is_absolute() || !inside(path)) {
        throw ArchiveError("Attempted path traversal in tar archive: " + name);
    }
    for (const auto& part : path) {
        if (part == "..") {
            throw ArchiveError("Attempted path traversal in tar archive: " + name);
        }
    }
    if (!underTop(*inside(path), top)) {
        throw ArchiveError("Unexpected member " + name + " outside " + top);
    }
    if (const char* hardlink = archive_entry_hardlink(entry)) {
        const auto target = inside(hardlink);
        if (!target || !underTop(*target, top)) {
            throw ArchiveError("Attempted path traversal in tar archive: link " + name + " -> " +
                               hardlink);
        }
        return;
    }
    const auto type = archive_entry_filetype(entry);
    if (type == AE_IFLNK) {
        const char* rawTarget = archive_entry_symlink(entry);
        const std::filesystem::path target(rawTarget != nullptr ? rawTarget : "");
        const auto resolved = inside(path.parent_path() / target);
        if (target.is_absolute() || !resolved || !underTop(*resolved, top)) {
            throw ArchiveError("Attempted path traversal in tar archive: link " + name + " -> " +
                               target.string());
        }
        return;
    }
    if (type != AE_IFREG && type != AE_IFDIR) {
        throw ArchiveError("Refusing member " + name + ": not a file, folder or link");
    }
}

} // namespace

ReleaseArchive::ReleaseArchive(const std::string& bytes, std::string topFolder)
    : bytes_(bytes), top_(std::move(topFolder)) {}

void ReleaseArchive::check() const {
    ReadArchive reader = openArchive(bytes_);
    bool any = false;
    forEachMember(reader.get(), [&](archive_entry* entry) {
        checkMember(entry, top_);
        any = true;
    });
    if (!any) {
        throw ArchiveError("The archive holds no files");
    }
}

void ReleaseArchive::unpackInto(const std::string& folder) const {
    check();
    ReadArchive reader = openArchive(bytes_);
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_disk_new(),
                                                                   &archive_write_free);
    // Member names were checked above and are written below the folder's absolute path, so
    // the writer's own absolute-path refusal would refuse every member.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    const std::filesystem::path base(folder);
    forEachMember(reader.get(), [&](archive_entry* entry) {
        archive_entry_set_pathname(entry, (base / archive_entry_pathname(entry)).c_str());
        if (const char* hardlink = archive_entry_hardlink(entry)) {
            archive_entry_set_hardlink(entry, (base / hardlink).c_str());
        }
        // Never hand out set-user, set-group or sticky bits, whatever the archive says.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            throw ArchiveError(readError(writer.get()));
        }
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        while (true) {
            const int status = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (status == ARCHIVE_EOF) {
                break;
            }
            if (status != ARCHIVE_OK) {
                throw ArchiveError(readError(reader.get()));
            }
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
                throw ArchiveError(readError(writer.get()));
            }
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            throw ArchiveError(readError(writer.get()));
        }
    });
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        throw ArchiveError(readError(writer.get()));
    }
}

} // namespace hn::cli
