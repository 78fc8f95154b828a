#pragma once

#include <functional>
#include <memory>

// The program's end of the socket over which the helper asks for page sockets. Each ask gets a fresh
// socket pair: one end goes to the helper, which hands it to the page's extension in WebKit's web
// process, and the other to onPageSocket, as the program's end of that page's stream. So a page that
// WebKit starts again after a crash gets a stream of its own, with nothing of the dead one's in it,
// and the helper needs no copy to hand out again. Asks are read on the message thread; the source
// owns its socket and may go from inside onPageSocket.
class PageSocketSource
{
public:
    PageSocketSource (int socket, std::function<void (int programEnd)> onPageSocket);
    ~PageSocketSource();

private:
    void answerAsks();
    bool giveOut();

    int socket;
    std::function<void (int)> pageSocketHandler;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    PageSocketSource (const PageSocketSource&) = delete;
    PageSocketSource& operator= (const PageSocketSource&) = delete;
};
