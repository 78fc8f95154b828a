#pragma once

// A descriptor sent as one byte's ancillary data over a local socket: how page sockets cross from the
// program to the helper. Plain C++ so that the helper, which links no JUCE, shares it.
namespace DescriptorPassing
{
// True once the byte and the descriptor went out; the sender keeps its own copy, to close.
bool send (int socket, int descriptor);

// The next descriptor received, the caller's to close; -1 when nothing waits to be read, below -1 when
// the peer is gone or sent something else.
int receive (int socket);
} // namespace DescriptorPassing
