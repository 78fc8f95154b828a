#pragma once

// The user message by which the page's extension asks the helper for the socket to the editor; the
// reply carries it in its descriptor list, or carries none.
namespace PageSocketRequest
{
inline constexpr const char* name = "marivelt-page-socket";
} // namespace PageSocketRequest
