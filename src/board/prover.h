#pragma once

#include <string>
#include <string_view>

namespace tvk::board {

// What playing a submitted replay again showed.
struct ProverVerdict {
    enum class Kind { Valid, Invalid, Unreadable };
    Kind kind = Kind::Unreadable;
    std::string reason;
    std::string mode;  // "normal" or "daily"
    std::string date;  // the daily corridor's day
    int distance = 0;
    int score = 0;
};

// Proves replays for the workers: the game's own simulation in the service, a scripted one in
// tests.
class Prover {
  public:
    virtual ~Prover() = default;
    virtual ProverVerdict prove(std::string_view replay) = 0;
};

// Plays the replay with the game's simulation, headless, as `tavrik --verify` does.
class ReplayProver : public Prover {
  public:
    ProverVerdict prove(std::string_view replay) override;
};

}  // namespace tvk::board
