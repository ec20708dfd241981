#pragma once

#include "core/DynamicLibrary.h"

#include <archive.h>
#include <archive_entry.h>

namespace hn::cli {

// The libarchive functions that unpack the release and SteamCMD archives, loaded on first use from
// "libarchive.so.13". Members are the libarchive names without "archive_".
class ArchiveApi {
    DynamicLibrary library_; // first: the pointers below are read from it

public:
    // Loads the table once, safely from any thread; throws FatalError when libarchive or one
    // of its functions is missing (and tries again on the next call).
    static const ArchiveApi& get();

    decltype(&archive_read_new) read_new;
    decltype(&archive_read_free) read_free;
    decltype(&archive_read_support_filter_xz) read_support_filter_xz;
    decltype(&archive_read_support_format_tar) read_support_format_tar;
    decltype(&archive_read_support_format_zip) read_support_format_zip;
    decltype(&archive_read_support_format_raw) read_support_format_raw;
    decltype(&archive_filter_code) filter_code;
    decltype(&archive_read_open_memory) read_open_memory;
    decltype(&archive_read_next_header) read_next_header;
    decltype(&archive_read_data_block) read_data_block;
    decltype(&archive_error_string) error_string;
    decltype(&archive_write_disk_new) write_disk_new;
    decltype(&archive_write_disk_set_options) write_disk_set_options;
    decltype(&archive_write_header) write_header;
    decltype(&archive_write_data_block) write_data_block;
    decltype(&archive_write_finish_entry) write_finish_entry;
    decltype(&archive_write_close) write_close;
    decltype(&archive_write_free) write_free;
    decltype(&archive_entry_pathname) entry_pathname;
    decltype(&archive_entry_set_pathname) entry_set_pathname;
    decltype(&archive_entry_hardlink) entry_hardlink;
    decltype(&archive_entry_set_hardlink) entry_set_hardlink;
    decltype(&archive_entry_symlink) entry_symlink;
    decltype(&archive_entry_filetype) entry_filetype;
    decltype(&archive_entry_perm) entry_perm;
    decltype(&archive_entry_set_perm) entry_set_perm;

private:
    ArchiveApi();
};

} // namespace hn::cli
