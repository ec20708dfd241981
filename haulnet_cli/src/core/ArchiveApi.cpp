/*
 * Fills the table of libarchive function pointers when get() is first called. The constructor
 * opens the library and then looks up each pointer by name, and a failed lookup throws before the
 * object is finished, so a table that callers can reach is complete.
 */
#include "core/ArchiveApi.h"

namespace hn::cli {

// Each member is read from the libarchive function of the same name with "archive_" in front.
#define HN_ARCHIVE_FUNCTION(member) member(library_.symbol<decltype(member)>("archive_" #member))

// Members are initialised in the order the class declares them, not in the order of this list. The
// macro turns entry_perm, for instance, into a lookup of "archive_entry_perm".
ArchiveApi::ArchiveApi()
    : library_("libarchive.so.13", "libarchive", "libarchive13"), HN_ARCHIVE_FUNCTION(read_new),
      HN_ARCHIVE_FUNCTION(read_free), HN_ARCHIVE_FUNCTION(read_support_filter_xz),
      HN_ARCHIVE_FUNCTION(read_support_format_tar),
      HN_ARCHIVE_FUNCTION(read_support_format_zip), HN_ARCHIVE_FUNCTION(read_support_format_raw),
      HN_ARCHIVE_FUNCTION(filter_code), HN_ARCHIVE_FUNCTION(read_open_memory),
      HN_ARCHIVE_FUNCTION(read_next_header), HN_ARCHIVE_FUNCTION(read_data_block),
      HN_ARCHIVE_FUNCTION(error_string), HN_ARCHIVE_FUNCTION(write_disk_new),
      HN_ARCHIVE_FUNCTION(write_disk_set_options), HN_ARCHIVE_FUNCTION(write_header),
      HN_ARCHIVE_FUNCTION(write_data_block), HN_ARCHIVE_FUNCTION(write_finish_entry),
      HN_ARCHIVE_FUNCTION(write_close), HN_ARCHIVE_FUNCTION(write_free),
      HN_ARCHIVE_FUNCTION(entry_pathname), HN_ARCHIVE_FUNCTION(entry_set_pathname),
      HN_ARCHIVE_FUNCTION(entry_hardlink), HN_ARCHIVE_FUNCTION(entry_set_hardlink),
      HN_ARCHIVE_FUNCTION(entry_symlink), HN_ARCHIVE_FUNCTION(entry_filetype),
      HN_ARCHIVE_FUNCTION(entry_perm), HN_ARCHIVE_FUNCTION(entry_set_perm) {}

#undef HN_ARCHIVE_FUNCTION

const ArchiveApi& ArchiveApi::get() {
    // Concurrent first callers wait for one construction; a constructor that throws leaves the
    // static unbuilt, so the next call starts over.
    static const ArchiveApi api;
    return api;
}

} // namespace hn::cli
