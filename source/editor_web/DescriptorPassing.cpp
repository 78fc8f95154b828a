/*
 * Sends and receives one data byte over a local socket, with an SCM_RIGHTS control message
 * carrying one descriptor when there is one. Both calls share the Message layout, whose control
 * buffer is aligned and sized for a single int. Neither call blocks, and each retries only on
 * EINTR.
 */
#include "DescriptorPassing.h"
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace
{
struct Message
{
    char byte = 0;
    iovec data { &byte, 1 };
    alignas (cmsghdr) char control[CMSG_SPACE (sizeof (int))] {};
    msghdr header {};

    Message()
    {
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof (control);
    }

    // Copying is deleted because data and header point into the object itself, and a copy would
    // still point at the original.
    Message (const Message&) = delete;
    Message& operator= (const Message&) = delete;
};
} // namespace

DescriptorPassing::Sent DescriptorPassing::send (int socket, int descriptor)
{
    Message message;
    if (descriptor < 0)
    {
        // With no descriptor there is no control data at all, so only the byte goes.
        message.header.msg_control = nullptr;
        message.header.msg_controllen = 0;
    }
    else
    {
        auto* control = CMSG_FIRSTHDR (&message.header);
        control->cmsg_level = SOL_SOCKET;
        control->cmsg_type = SCM_RIGHTS;
        control->cmsg_len = CMSG_LEN (sizeof (int));
        std::memcpy (CMSG_DATA (control), &descriptor, sizeof (int));
    }

    ssize_t sent;
    do
        sent = sendmsg (socket, &message.header, MSG_DONTWAIT | MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    // Only the whole byte counts as sent; EAGAIN means a full peer buffer, and anything else means
    // failed.
    if (sent == 1)
        return Sent::yes;
    return sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Sent::noRoom : Sent::failed;
}

int DescriptorPassing::receive (int socket)
{
    Message message;
    ssize_t received;
    do
        received = recvmsg (socket, &message.header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    while (received < 0 && errno == EINTR);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return nothingWaits;
    // Zero bytes read is the peer closing the stream.
    if (received != 1)
        return ended;
    const auto* control = CMSG_FIRSTHDR (&message.header);
    // At its limit the kernel drops the descriptor and says the control data was cut.
    if (control == nullptr)
        return noneSent;
    // Anything but exactly one SCM_RIGHTS int, or a control area the kernel cut short, is treated
    // as a peer that is gone.
    if (control->cmsg_level != SOL_SOCKET || control->cmsg_type != SCM_RIGHTS
        || control->cmsg_len != CMSG_LEN (sizeof (int)) || (message.header.msg_flags & MSG_CTRUNC) != 0)
        return ended;
    int descriptor = -1;
    std::memcpy (&descriptor, CMSG_DATA (control), sizeof (int));
    return descriptor;
}
