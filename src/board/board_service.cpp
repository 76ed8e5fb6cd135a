/*
 * Answers the board's HTTP API and its web page on top of a Store. The constructor registers every
 * route once, and the handlers then run on the listener's threads, sharing the store and two rate
 * limiters. A request first passes the pre-routing handler, which sets common headers and counts
 * it against its client's address; routes that act for a player then check a token. Submitted
 * replays are only handed to the store here and answered as accepted, and their verdict is read
 * back later by run id. Handlers let store exceptions escape, and one exception handler turns them
 * into JSON errors.
 */
#include "board/board_service.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <regex>
#include <utility>

#include "board/player_name.h"
#include "board/secrets.h"
#include "board/web_page.h"
#include "board/worker.h"

namespace tvk::board {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

// Set as the payload limit of the whole server, so it bounds names as well as replays. The 413
// text in the error handler repeats the figure.
constexpr size_t kMaxReplayBytes = size_t{64} * 1024;
constexpr int kDefaultLimit = 10;
constexpr int kMaxLimit = 100;

void sendJson(Response& res, int status, const json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    // Bytes that are not valid UTF-8 are written as the replacement character; with the default
    // handling dump would throw and the answer would be lost.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void sendError(Response& res, int status, const std::string& reason) {
    sendJson(res, status, json{{"error", reason}});
}

// Exact length and lowercase digits only, so an id has one spelling and "AB" does not pass for
// "ab".
bool isHex(const std::string& s, size_t length) {
    if (s.size() != length) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// 32 digits are the 16 random bytes given to a new player.
bool isPlayerId(const std::string& s) {
    return isHex(s, 32);
}
// 64 digits are a SHA-256, the hash of the replay's bytes.
bool isRunId(const std::string& s) {
    return isHex(s, 64);
}

json entryJson(const BoardEntry& e) {
    return json{{"rank", e.rank},         {"player", e.player}, {"name", e.name},
                {"distance", e.distance}, {"score", e.score},   {"run", e.run},
                {"date", e.date}};
}

json pageJson(const BoardPage& page) {
    // Made an array from the start: a default json value is null, and an empty board would be sent
    // as null instead of [].
    json entries = json::array();
    for (const BoardEntry& e : page.entries)
        entries.push_back(entryJson(e));
    return json{{"entries", std::move(entries)}, {"total", page.total}};
}

// The token of an "Authorization: Bearer TOKEN" header, or empty.
std::string bearerToken(const Request& req) {
    const std::string value = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // The scheme is matched with its capital and one space. A header with nothing after the space
    // also counts as having no token.
    if (value.size() <= prefix.size() || value.compare(0, prefix.size(), prefix) != 0) return {};
    return value.substr(prefix.size());
}

// A balancer's connections carry many clients: the per-address bound is not for it.
ListenerLimits listenerLimits(const ServiceSettings& settings) {
    ListenerLimits limits = settings.limits;
    limits.unlimitedAddress = settings.trustedProxy;
    return limits;
}

}  // namespace

// The parameter is moved from at once, so the later initialisers read settings_. Members are
// initialised in the order the class declares them, so settings_ has to stay declared ahead of the
// listener and the limiters. The routes come last, when everything they use exists.
BoardService::BoardService(Store& store, ServiceSettings settings)
    : store_(store),
      settings_(std::move(settings)),
      http_(listenerLimits(settings_)),
      perAddress_(settings_.addressRate, settings_.addressBurst),
      perToken_(settings_.tokenRate, settings_.tokenBurst) {
    routes();
}

// The handlers hold this object's pointer, so serving is told to stop before the members go. The
// call may follow an earlier stop made from another thread.
BoardService::~BoardService() {
    stop();
}

bool BoardService::bindTo(const std::string& host, int port, std::string& error) {
    return http_.bindTo(host, port, error);
}

void BoardService::serve() {
    http_.serve();
}

void BoardService::stop() {
    http_.stopServing();
}

// Seconds since the Unix epoch. A clock given in the settings takes the place of the system's, for
// new players and submitted runs alike.
int64_t BoardService::now() const {
    if (settings_.clock) return settings_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string BoardService::clientAddress(const Request& req) const {
    // The header is believed only when the connection itself comes from the configured balancer.
    // Any other client could write what it liked there and be counted under a new address each
    // time.
    if (!settings_.trustedProxy.empty() && req.remote_addr == settings_.trustedProxy) {
        // The balancer appends the address it saw: the last entry is the one it vouches for.
        std::string forwarded = req.get_header_value("X-Forwarded-For");
        const size_t comma = forwarded.rfind(',');
        // From "a, b" this keeps " b", and the leading space is dropped below. A missing or blank
        // header falls through to the connection's own address.
        if (comma != std::string::npos) forwarded = forwarded.substr(comma + 1);
        const size_t start = forwarded.find_first_not_of(' ');
        if (start != std::string::npos) return forwarded.substr(start);
    }
    return req.remote_addr;
}

// The shared helpers are locals of this function, so the routes capture them by value; a reference
// would dangle once it returns. What they capture as this is the service, which outlives them.
void BoardService::routes() {
    auto& http = http_;
    http.set_payload_max_length(kMaxReplayBytes);
    http.set_read_timeout(settings_.limits.requestSeconds);
    http.set_write_timeout(settings_.limits.writeSeconds);
    // What the answers' Keep-Alive header announces; the listener keeps to the same.
    http.set_keep_alive_max_count(static_cast<size_t>(settings_.limits.requestsPerConnection));
    http.set_keep_alive_timeout(settings_.limits.idleSeconds);

    http.set_pre_routing_handler([this](const Request& req, Response& res) {
        const std::string origin = req.get_header_value("Origin");
        // A request without an Origin header must not match a setting that is left empty, so
        // emptiness is tested first. The headers are set before routing so that error answers
        // carry them too, and the game page can read the reason.
        if (!origin.empty() && origin == settings_.gameOrigin) {
            res.set_header("Access-Control-Allow-Origin", origin);
            res.set_header("Vary", "Origin");
        }
        res.set_header("X-Content-Type-Options", "nosniff");
        // A result above zero is the number of seconds to wait, passed on as Retry-After. Handled
        // ends the request here, so it reaches neither a route nor the store.
        if (const int wait = perAddress_.admit(clientAddress(req)); wait > 0) {
            res.set_header("Retry-After", std::to_string(wait));
            sendError(res, 429, "too many requests from your address");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Every error is JSON with a reason, httplib's own (404, 413, 400) included.
    http.set_error_handler([](const Request&, Response& res) {
        // This also runs for errors that a handler has answered itself; their body, with its more
        // exact reason, is kept.
        if (!res.body.empty()) return;
        std::string reason = "the request cannot be served";
        if (res.status == 404) reason = "no such resource";
        if (res.status == 413) reason = "a replay has at most 64 KB";
        if (res.status == 400) reason = "the request is malformed";
        if (res.status == 405) reason = "the method is not allowed here";
        sendError(res, res.status, reason);
    });

    http.set_exception_handler([](const Request&, Response& res, const std::exception_ptr& ep) {
        try {
            // Rethrown so that the type can be told apart. A database outage is passing, so it
            // gets 503 and a hint to retry in two seconds; the rest gets 500. The details go to
            // stderr and not to the client.
            if (ep) std::rethrow_exception(ep);
        } catch (const StoreUnavailable& e) {
            std::fprintf(stderr, "tavrik-board: %s\n", e.what());
            res.set_header("Retry-After", "2");
            sendError(res, 503, "the board's database is unavailable");
            return;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tavrik-board: %s\n", e.what());
        } catch (...) {
        }
        sendError(res, 500, "the service failed on this request");
    });

    http.Options(R"(/api/.*)", [this](const Request& req, Response& res) {
        // A browser sends this preflight before a call that carries Authorization or uses PATCH.
        // The header that allows the origin was already added before routing; this adds the
        // methods and headers, which the browser may remember for 600 seconds, ten minutes.
        if (settings_.gameOrigin.empty() ||
            req.get_header_value("Origin") != settings_.gameOrigin) {
            sendError(res, 403, "this origin may not call the board");
            return;
        }
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PATCH");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        res.set_header("Access-Control-Max-Age", "600");
    });

    // The player that a request's token names, or nothing (and the answer set).
    auto authorise = [this](const Request& req, Response& res) -> std::optional<Player> {
        const std::string token = bearerToken(req);
        // The shape is checked first, so text that cannot be a token costs no hash, no limiter
        // entry and no database query.
        if (!isHex(token, 64)) {
            res.set_header("WWW-Authenticate", "Bearer");
            sendError(res, 401, "a player's token is needed");
            return std::nullopt;
        }
        // The limiter and the store both get the hash, not the token itself. Counting comes before
        // the lookup, so unknown tokens are held back as well. Renames and submissions draw on the
        // same allowance.
        const std::string hash = sha256Hex(token);
        if (const int wait = perToken_.admit(hash); wait > 0) {
            res.set_header("Retry-After", std::to_string(wait));
            sendError(res, 429, "too many requests with this token");
            return std::nullopt;
        }
        // Found by its hash; the comparison that accepts it takes the same time wherever the
        // two differ.
        std::optional<Player> player = store_.playerByTokenHash(hash);
        if (!player) {
            res.set_header("WWW-Authenticate", "Bearer");
            sendError(res, 401, "the token is not known");
            return std::nullopt;
        }
        return player;
    };

    auto nameFrom = [](const Request& req, Response& res) -> std::optional<std::string> {
        // With exceptions off, broken JSON gives a discarded value, which is answered with 400
        // below instead of reaching the exception handler as a 500.
        const json body = json::parse(req.body, nullptr, false);
        // The order matters: reading a missing key of a const json is undefined, so contains has
        // to come before the type test.
        if (body.is_discarded() || !body.is_object() || !body.contains("name") ||
            !body["name"].is_string()) {
            sendError(res, 400, "a JSON object with a \"name\" text is expected");
            return std::nullopt;
        }
        std::string reason;
        std::optional<std::string> name =
            normalisePlayerName(body["name"].get<std::string>(), reason);
        // Whenever the result is empty the answer is already set, so callers just return.
        if (!name) sendError(res, 400, reason);
        return name;
    };

    http.Post("/api/players", [this, nameFrom](const Request& req, Response& res) {
        const std::optional<std::string> name = nameFrom(req, res);
        if (!name) return;
        const Player player{randomHex(16), *name};
        // 32 bytes make the 64 digits that authorise expects. Only the hash is stored, so this
        // answer is the one place the token appears; a client that loses it cannot be given it
        // again.
        const std::string token = randomHex(32);
        store_.createPlayer(player, sha256Hex(token), now());
        sendJson(res, 201, json{{"id", player.id}, {"name", player.name}, {"token", token}});
    });

    http.Patch("/api/players/me", [this, authorise, nameFrom](const Request& req, Response& res) {
        // The token is checked before the body is read, so complaints about a name go to known
        // players only. The player comes from the token, so no request can rename someone else.
        const std::optional<Player> player = authorise(req, res);
        if (!player) return;
        const std::optional<std::string> name = nameFrom(req, res);
        if (!name) return;
        store_.renamePlayer(player->id, *name);
        sendJson(res, 200, json{{"id", player->id}, {"name", *name}});
    });

    http.Post("/api/runs", [this, authorise](const Request& req, Response& res) {
        const std::optional<Player> player = authorise(req, res);
        if (!player) return;
        if (req.body.empty()) {
            sendError(res, 400, "the body is the run's replay");
            return;
        }
        // The id is the hash of the body, so the same replay sent twice has the same id. 202 says
        // that the run is taken but not yet judged; the client asks for its status under that id.
        const RunRecord run = store_.submitRun(sha256Hex(req.body), player->id, req.body, now());
        sendJson(res, 202, json{{"id", run.id}, {"status", run.status}});
    });

    http.Get(R"(/api/runs/([0-9a-z]+))", [this](const Request& req, Response& res) {
        const std::string id = req.matches[1];
        // The route's pattern is wider than a real id. A malformed one skips the store and gets
        // the same 404 as an unknown one.
        const std::optional<RunRecord> run = isRunId(id) ? store_.run(id) : std::nullopt;
        if (!run) {
            sendError(res, 404, "no such run");
            return;
        }
        json body{{"id", run->id},         {"status", run->status},
                  {"player", run->player}, {"distance", run->distance},
                  {"score", run->score},   {"mode", run->mode},
                  {"date", run->date}};
        if (run->status == "rejected") body["reason"] = run->reason;
        if (run->status == "verified") {
            // Ranks are worked out at each request, so they can change as other runs come in. A
            // daily run has two: one among all runs and one on the board named "daily:" plus its
            // date, the same key that the daily route builds.
            json ranks{{"alltime", store_.rankFor("alltime", run->player, run->score, run->seq)}};
            if (run->mode == "daily")
                ranks["daily"] =
                    store_.rankFor("daily:" + run->date, run->player, run->score, run->seq);
            body["ranks"] = std::move(ranks);
        }
        sendJson(res, 200, body);
    });

    http.Get(R"(/api/runs/([0-9a-z]+)/replay)", [this](const Request& req, Response& res) {
        const std::string id = req.matches[1];
        // The status is not looked at, so a replay can be fetched before it is verified or after
        // it is rejected.
        const std::optional<std::string> replay = isRunId(id) ? store_.replay(id) : std::nullopt;
        if (!replay) {
            sendError(res, 404, "no such run");
            return;
        }
        // The id is a hash of these bytes, so what stands under this path cannot change, and
        // caches may keep it for 86400 seconds, a day.
        res.set_header("Cache-Control", "public, max-age=86400, immutable");
        res.set_content(*replay, "application/octet-stream");
    });

    auto boardPage = [this](const std::string& board, const Request& req, Response& res) {
        int limit = kDefaultLimit;
        if (req.has_param("limit")) {
            const std::string text = req.get_param_value("limit");
            // At most three digits are let through to stoi, so it can neither throw nor overflow:
            // the largest value is 999. "007" is read as 7, while "0", "101" and "-5" are refused.
            if (text.empty() || text.size() > 3 ||
                text.find_first_not_of("0123456789") != std::string::npos ||
                (limit = std::stoi(text)) < 1 || limit > kMaxLimit) {
                sendError(res, 400, "limit is a number from 1 to 100");
                return;
            }
        }
        // With a player's id the page is the part of the board around that player; without one it
        // is the top. The limit goes to either.
        if (req.has_param("around")) {
            const std::string player = req.get_param_value("around");
            if (!isPlayerId(player)) {
                sendError(res, 400, "around is a player's id");
                return;
            }
            sendJson(res, 200, pageJson(store_.around(board, player, limit)));
            return;
        }
        sendJson(res, 200, pageJson(store_.top(board, limit)));
    };

    http.Get("/api/boards/alltime",
             [boardPage](const Request& req, Response& res) { boardPage("alltime", req, res); });

    http.Get(R"(/api/boards/daily/([0-9-]+))", [boardPage](const Request& req, Response& res) {
        const std::string day = req.matches[1];
        // The pattern lets through any digits and hyphens, such as "1-2", so the day is checked
        // before it becomes part of a board's key.
        if (!isCalendarDay(day)) {
            sendError(res, 400, "the day is written YYYY-MM-DD");
            return;
        }
        boardPage("daily:" + day, req, res);
    });

    http.Get("/healthz", [this](const Request&, Response& res) {
        // Counting the jobs asks the store, so an ok here also says that the store answered. If it
        // throws, the exception handler sends the error in its place.
        sendJson(res, 200, json{{"status", "ok"}, {"queued", store_.queuedJobs()}});
    });

    http.Get("/api/texts", [](const Request& req, Response& res) {
        sendJson(res, 200, pageTexts(req.get_param_value("lang")));
    });

    auto page = [](const Request&, Response& res, const WebFile& file) {
        res.set_header("Content-Security-Policy", kContentSecurityPolicy);
        // A browser may keep the file but has to ask again before using it, so a new release of
        // the page is seen at once.
        res.set_header("Cache-Control", "no-cache");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_content(file.body, std::string(file.type));
    };
    // Settled once while the routes are made, and copied into the handler. It follows the same
    // test as the mount below, so the page is told of a build just when /play is mounted.
    const bool canWatch = !settings_.webRoot.empty();
    http.Get("/", [page, canWatch](const Request& req, Response& res) {
        page(req, res, webPage(canWatch));
    });
    http.Get("/board.js",
             [page](const Request& req, Response& res) { page(req, res, webScript()); });
    http.Get("/board.css",
             [page](const Request& req, Response& res) { page(req, res, webStyle()); });

    // Browsers ask for an icon the page does not have.
    http.Get("/favicon.ico", [](const Request&, Response& res) { res.status = 204; });

    if (!settings_.webRoot.empty()) {
        // Files under /play pass the pre-routing handler like any other request, so each one a
        // page loads counts against the address's rate.
        http.set_mount_point("/play", settings_.webRoot);
    }
}

}  // namespace tvk::board
