/*
 * Hands out the screen one turn at a time. A request queues its start under a fresh ticket, and
 * advance starts the front of the queue while no turn is current and nothing holds it. Ending the
 * current turn or changing the hold calls advance again, so the queue moves on.
 */
#include "platform/services/overlay_turns.h"

#include <algorithm>
#include <utility>

namespace tvk {

OverlayTurns::Ticket OverlayTurns::request(std::function<void()> start) {
    Ticket t = next_++;
    waiting_.push_back({t, std::move(start)});
    advance();
    return t;
}

void OverlayTurns::done(Ticket ticket) {
    if (ticket == 0) return;
    if (ticket == current_) {
        current_ = 0;
        advance();
        return;
    }
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                  [ticket](const Waiting& w) { return w.ticket == ticket; }),
                   waiting_.end());
}

void OverlayTurns::setHeld(bool held) {
    if (held_ == held) return;
    held_ = held;
    advance();
}

void OverlayTurns::clear() {
    waiting_.clear();
    current_ = 0;
}

bool OverlayTurns::waiting(Ticket ticket) const {
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [ticket](const Waiting& w) { return w.ticket == ticket; });
}

// A start may itself finish at once (a showing that fails) and hand the turn on: the loop
// takes over instead of recursing.
void OverlayTurns::advance() {
    if (advancing_) return;
    advancing_ = true;
    while (current_ == 0 && !held_ && !waiting_.empty()) {
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        // Set before the start runs, so a done for this ticket inside it frees the turn and the
        // loop goes on.
        current_ = next.ticket;
        if (next.start) next.start();
    }
    advancing_ = false;
}

}  // namespace tvk
