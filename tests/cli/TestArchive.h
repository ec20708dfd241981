/*
 * Turns a list of member descriptions into the bytes of a tar or zip archive, held in memory.
 * Members are written in list order with their paths and link targets as given, so a test can also
 * build archives that an unpacker should refuse.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hn::cli::test {

// One member of an archive a test builds.
struct Member {
    std::string path{};
    std::string content{};
    std::string symlink{}; // a symbolic link to this target when set
    mode_t mode = 0644;
    std::string hardlink{};   // a hard link to this member path when set
    unsigned type = AE_IFREG; // AE_IFDIR, AE_IFCHR, AE_IFIFO ... (links set their own)
};

enum class Packing { tarXz, tarGz, tar, zip };

// The archive's bytes, built with libarchive.
inline std::string packArchive(const std::vector<Member>& members, Packing packing = Packing::tarXz) {
    // libarchive writes into a fixed buffer that cannot grow, so room is reserved up front: two
    // members of 10 bytes give 4194304 + 2 * 1034 = 4196372 bytes.
    std::size_t capacity = 4u << 20;
    for (const auto& member : members) {
        capacity += member.content.size() + 1024;
    }
    std::string bytes(capacity, '\0');
    size_t used = 0;
    archive* writer = archive_write_new();
    if (packing == Packing::tarXz) {
        archive_write_add_filter_xz(writer);
    } else if (packing == Packing::tarGz) {
        archive_write_add_filter_gzip(writer);
    }
    if (packing == Packing::zip) {
        archive_write_set_format_zip(writer);
    } else {
        archive_write_set_format_pax_restricted(writer);
    }
    archive_write_open_memory(writer, bytes.data(), bytes.size(), &used);
    for (const auto& member : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.path.c_str());
        // A symlink target wins over a hardlink target, and either one overrides type.
        if (!member.symlink.empty()) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, member.symlink.c_str());
        } else if (!member.hardlink.empty()) {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, member.hardlink.c_str());
        } else {
            archive_entry_set_filetype(entry, member.type);
            if (member.type == AE_IFREG) {
                // The tar header carries the size and precedes the data, so it must be set before
                // the header is written.
                archive_entry_set_size(entry, static_cast<la_int64_t>(member.content.size()));
            }
        }
        archive_entry_set_perm(entry, member.mode);
        archive_write_header(writer, entry);
        // Links keep the default AE_IFREG in type, so both targets are tested too; a link's
        // content is ignored.
        if (member.type == AE_IFREG && member.symlink.empty() && member.hardlink.empty()) {
            archive_write_data(writer, member.content.data(), member.content.size());
        }
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    // Closing flushes the last blocks and updates used, so the unused tail can be cut only now.
    bytes.resize(used);
    return bytes;
}

} // namespace hn::cli::test
