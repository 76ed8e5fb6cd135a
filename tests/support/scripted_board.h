#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "game/player_settings.h"
#include "replay/replay.h"
#include "replay/replay_library.h"
#include "replay/replay_viewing.h"
#include "services/board_client.h"
#include "support/harness.h"
#include "support/scripted_http.h"

namespace tvk::testing {

// Plays nothing: keeps what it was asked to play.
class RecordingViewer final : public ReplayViewing {
  public:
    void watch(const Replay& replay) override { watched.push_back(replay); }
    std::vector<Replay> watched;
};

// An online board that answers as the test says, on which the player is known as "me", and a
// viewer for the WATCH of its rows. Made before the scene loads, whose screens look for both.
class ScriptedBoard {
  public:
    explicit ScriptedBoard(Harness& h) : h_(h) {
        auto scripted = std::make_unique<ScriptedHttp>();
        http = scripted.get();
        h.engine().services().provide<HttpClient>(http);
        h.rt.http = std::move(scripted);
        h.prefs().setString(std::string(BoardClient::kPlayerKey), "me");
        h.prefs().setString(std::string(BoardClient::kTokenKey), std::string(64, 'a'));
        // The board already has the player's name, so no rename goes ahead of the test's asks.
        player_settings::setPlayerName(h.prefs(), "Tester");
        h.prefs().setString(std::string(BoardClient::kNameKey), "Tester");
        library = std::make_unique<ReplayLibrary>(h.prefs());
        client = std::make_unique<BoardClient>("http://board.test", *http, h.prefs(), *library,
                                               [] { return 0.0; });
        h.engine().services().provide<BoardClient>(client.get());
        h.engine().services().provide<ReplayViewing>(&viewer);
    }
    ~ScriptedBoard() {
        h_.engine().services().provide<BoardClient>(nullptr);
        h_.engine().services().provide<ReplayViewing>(nullptr);
    }
    ScriptedBoard(const ScriptedBoard&) = delete;
    ScriptedBoard& operator=(const ScriptedBoard&) = delete;

    // One row of a board's answer.
    static nlohmann::json entry(int rank, const std::string& player, const std::string& name,
                                int score) {
        return {{"rank", rank},        {"player", player}, {"name", name},
                {"distance", score},   {"score", score},   {"run", "run" + std::to_string(rank)},
                {"date", "2027-01-03"}};
    }
    // Answers a tab's two questions with the widest rows a large board has: seven-digit
    // ranks and scores, and names of sixteen wide letters, the player in the middle.
    void answerWidest() {
        const std::string wide[] = {
            "WWWWWWWWWWWWWWWW",
            "\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d"
            "\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d"
            "\xe5\x90\x8d\xe5\x90\x8d"};
        nlohmann::json top = nlohmann::json::array(), around = nlohmann::json::array();
        for (int k = 0; k < 10; ++k)
            top.push_back(entry(k + 1, "p" + std::to_string(k), wide[k % 2], 9999999 - k));
        for (int k = 0; k < 5; ++k)
            around.push_back(entry(1234565 + k, k == 2 ? "me" : "q" + std::to_string(k),
                                   wide[k % 2], 1234567 - k));
        http->answer(200, {{"entries", top}, {"total", 1234567}});
        http->answer(200, {{"entries", around}, {"total", 1234567}});
    }

    ScriptedHttp* http = nullptr;
    std::unique_ptr<ReplayLibrary> library;
    std::unique_ptr<BoardClient> client;
    RecordingViewer viewer;

  private:
    Harness& h_;
};

}  // namespace tvk::testing
