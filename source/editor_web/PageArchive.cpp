/*
 * Places the archive file's bytes in a read-only section of the binary when the code is assembled,
 * between two hidden labels, and gives out their start and length, so the archive is read straight
 * from the loaded image.
 */
#include "PageArchive.h"
#include "PageArchiveFile.h"

// The digest in the object's comment section makes the compiled text change with the archive.
__asm__ (".section .rodata.marivelt_page_archive,\"a\",@progbits\n"
         ".balign 16\n"
         ".globl marivelt_page_archive_begin\n"
         ".hidden marivelt_page_archive_begin\n"
         "marivelt_page_archive_begin:\n"
         ".incbin \"" MARIVELT_PAGE_ARCHIVE_FILE "\"\n"
         ".globl marivelt_page_archive_end\n"
         ".hidden marivelt_page_archive_end\n"
         "marivelt_page_archive_end:\n"
         ".previous\n"
         ".ident \"page archive sha256 " MARIVELT_PAGE_ARCHIVE_SHA256 "\"\n");

// Declared as arrays of unknown size so that their addresses can be subtracted; hidden visibility
// matches the .hidden in the assembly and keeps both names out of the module's exported symbols.
extern "C" __attribute__ ((visibility ("hidden"))) const char marivelt_page_archive_begin[];
extern "C" __attribute__ ((visibility ("hidden"))) const char marivelt_page_archive_end[];

namespace PageArchive
{
const void* data() noexcept { return marivelt_page_archive_begin; }

std::size_t size() noexcept
{
    // The labels enclose exactly the included bytes; the .balign padding comes before the begin
    // label, so it is not counted.
    return static_cast<std::size_t> (marivelt_page_archive_end - marivelt_page_archive_begin);
}
} // namespace PageArchive
