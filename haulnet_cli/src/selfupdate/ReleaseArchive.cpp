#include "selfupdate/ReleaseArchive.h"

#include "core/ArchiveApi.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hn::cli {
namespace {

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;

ReadArchive openArchive(const std::string& bytes) {
    const ArchiveApi& api = ArchiveApi::get();
    ReadArchive reader(api.read_new(), api.read_free);
    api.read_support_filter_xz(reader.get());
    api.read_support_format_tar(reader.get());
    if (api.read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        throw ArchiveError(api.error_string(reader.get()) ? api.error_string(reader.get())
                                                          : "not an xz-compressed tar archive");
    }
    return reader;
}

std::string readError(archive* reader) {
    const ArchiveApi& api = ArchiveApi::get();
    const char* text = api.error_string(reader);
    return text != nullptr ? text : "damaged archive";
}

// Calls visit for every member header; throws on a damaged archive.
void forEachMember(archive* reader, const std::function<void(archive_entry*)>& visit) {
    const ArchiveApi& api = ArchiveApi::get();
    archive_entry* entry = nullptr;
    while (true) {
        const int status = api.read_next_header(reader, &entry);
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
    const ArchiveApi& api = ArchiveApi::get();
    const char* rawName = api.entry_pathname(entry);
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
    if (const char* hardlink = api.entry_hardlink(entry)) {
        const auto target = inside(hardlink);
        if (!target || !underTop(*target, top)) {
            throw ArchiveError("Attempted path traversal in tar archive: link " + name + " -> " +
                               hardlink);
        }
        return;
    }
    const auto type = api.entry_filetype(entry);
    if (type == AE_IFLNK) {
        const char* rawTarget = api.entry_symlink(entry);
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
    const ArchiveApi& api = ArchiveApi::get();
    check();
    ReadArchive reader = openArchive(bytes_);
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(api.write_disk_new(),
                                                                   api.write_free);
    // Member names were checked above and are written below the folder's absolute path, so
    // the writer's own absolute-path refusal would refuse every member.
    api.write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME |
                                                 ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                 ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    const std::filesystem::path base(folder);
    forEachMember(reader.get(), [&](archive_entry* entry) {
        api.entry_set_pathname(entry, (base / api.entry_pathname(entry)).c_str());
        if (const char* hardlink = api.entry_hardlink(entry)) {
            api.entry_set_hardlink(entry, (base / hardlink).c_str());
        }
        // Never hand out set-user, set-group or sticky bits, whatever the archive says.
        api.entry_set_perm(entry, api.entry_perm(entry) & 0777);
        if (api.write_header(writer.get(), entry) != ARCHIVE_OK) {
            throw ArchiveError(readError(writer.get()));
        }
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        while (true) {
            const int status = api.read_data_block(reader.get(), &block, &size, &offset);
            if (status == ARCHIVE_EOF) {
                break;
            }
            if (status != ARCHIVE_OK) {
                throw ArchiveError(readError(reader.get()));
            }
            if (api.write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
                throw ArchiveError(readError(writer.get()));
            }
        }
        if (api.write_finish_entry(writer.get()) != ARCHIVE_OK) {
            throw ArchiveError(readError(writer.get()));
        }
    });
    if (api.write_close(writer.get()) != ARCHIVE_OK) {
        throw ArchiveError(readError(writer.get()));
    }
}

} // namespace hn::cli
