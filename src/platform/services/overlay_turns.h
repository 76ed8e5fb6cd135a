#pragma once

#include <deque>
#include <functional>

namespace tvk {

// One card or full-screen ad on the screen at a time. Each asks for its turn before it
// shows; one asked for while another is up waits until that one is done, in the order they
// asked. While held (a run is being played) no waiting one starts. With none provided in
// the engine's services each shows at once.
class OverlayTurns {
  public:
    using Ticket = int;

    // `start` runs now when nothing is up, else once it is this one's turn. Never 0.
    Ticket request(std::function<void()> start);
    // The one shown is gone, or a waiting one is no longer wanted; the next may start.
    void done(Ticket ticket);
    void setHeld(bool held);
    // Forgets every turn, shown or waiting, without starting any.
    void clear();

    bool busy() const { return current_ != 0; }
    bool waiting(Ticket ticket) const;

  private:
    void advance();

    struct Waiting {
        Ticket ticket;
        std::function<void()> start;
    };
    std::deque<Waiting> waiting_;
    Ticket current_ = 0;
    Ticket next_ = 1;
    bool held_ = false;
    bool advancing_ = false;
};

}  // namespace tvk
