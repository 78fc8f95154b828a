#pragma once

#include <cstddef>

// The page archive "UI.zip", packed from page/ at build time and compiled into the program. It is
// read where it lies, never copied or unpacked.
namespace PageArchive
{
const void* data() noexcept;
std::size_t size() noexcept;
} // namespace PageArchive
