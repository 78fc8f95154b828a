#pragma once

// A descriptor sent as one byte's ancillary data over a local socket: how page sockets cross from the
// program to the helper. The byte alone says there is none this time. Plain C++ so that the helper,
// which links no JUCE, shares it.
namespace DescriptorPassing
{
enum class Sent
{
    yes,
    noRoom, // the peer's buffer is full: send again once the socket is writable
    failed  // the peer is gone
};

// The byte with the descriptor, or alone where descriptor is -1; the sender keeps its own copy, to close.
Sent send (int socket, int descriptor);

inline constexpr int nothingWaits = -1;
inline constexpr int noneSent = -2;
inline constexpr int ended = -3;

// The next descriptor received, the caller's to close; nothingWaits when nothing waits to be read;
// noneSent for the byte alone, or where the descriptor could not be taken in (the receiver at its
// descriptor limit); ended when the peer is gone or sent something else.
int receive (int socket);
} // namespace DescriptorPassing
