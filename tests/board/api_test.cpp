// The HTTP API as a game and a browser use it, on both databases, with scripted proofs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "board_fixture.h"

namespace tvk::board {
namespace {

using nlohmann::json;
using test::RunningService;
using test::validReplay;

// A missing answer gives null and a body that is not JSON gives a discarded value, without an
// exception. contains("error") is false on both, so a check for it fails as an ordinary
// expectation.
json parse(const httplib::Result& r) {
    return r ? json::parse(r->body, nullptr, false) : json();
}

// The parameter names the database, so each TEST_P here runs once on each backend.
class ApiTest : public ::testing::TestWithParam<std::string> {
  protected:
    // A fatal failure in SetUp keeps the test's body from running, so no test goes on with a null
    // store.
    void SetUp() override {
        store = test::openTestStore(GetParam());
        ASSERT_TRUE(store);
    }

    // Left to each test, so that it can change the settings first. It must run before join() or
    // submit(), which both go through service.
    void start(ServiceSettings settings = test::testSettings()) {
        service = std::make_unique<RunningService>(*store, std::move(settings));
    }

    struct Account {
        std::string id;
        std::string token;
    };

    // Returns a value, which rules out ASSERT here: a refused join is recorded and the test goes
    // on. Fields missing from the answer's object become empty strings.
    Account join(const std::string& name) {
        auto c = service->client();
        auto r = c.Post("/api/players", json{{"name", name}}.dump(), "application/json");
        EXPECT_TRUE(r && r->status == 201) << (r ? r->body : "no answer");
        const json body = parse(r);
        return {body.value("id", ""), body.value("token", "")};
    }

    // Hands back the whole result, so a test can check refusals as well as accepted runs.
    httplib::Result submit(const Account& a, const std::string& replay) {
        auto c = service->client();
        return c.Post("/api/runs", {{"Authorization", "Bearer " + a.token}}, replay,
                      "application/octet-stream");
    }

    // Declared before service, which is built on it: members are destroyed in reverse order, so
    // the service is gone before its store.
    std::unique_ptr<Store> store;
    std::unique_ptr<RunningService> service;
};

TEST_P(ApiTest, PlayersJoinWithANameAndRenameWithTheirToken) {
    start();
    auto c = service->client();
    // The name has spaces around it and an e followed by a combining diaeresis. It has to come
    // back trimmed, with the two joined into one character.
    auto r = c.Post("/api/players", R"({"name":" Zoe\u0308 "})", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201);
    const json body = parse(r);
    EXPECT_EQ(body["name"], "Zoë");
    const std::string token = body["token"];
    EXPECT_EQ(token.size(), 64u);
    // The lookup takes a hash. Given the token itself it would find a player only if the token had
    // been stored as it is.
    EXPECT_FALSE(store->playerByTokenHash(token)) << "the token itself is never stored";

    // In turn: markup characters, an empty name, no name key, broken JSON, an array in place of an
    // object, and a number as the name.
    for (const char* bad :
         {R"({"name":"a<b>"})", R"({"name":""})", R"({"nom":"x"})", "{", "[]", R"({"name":42})"}) {
        auto b = c.Post("/api/players", bad, "application/json");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->status, 400) << bad;
        EXPECT_TRUE(parse(b).contains("error")) << bad;
    }

    auto renamed = c.Patch("/api/players/me", {{"Authorization", "Bearer " + token}},
                           R"({"name":"Zed"})", "application/json");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->status, 200);
    EXPECT_EQ(store->player(body["id"])->name, "Zed");

    // Changes one character and keeps the length, so the token still looks right and is refused
    // only because no player has it.
    std::string wrong = token;
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    // An unknown token, one that is too short, and the right token without the Bearer scheme.
    for (const std::string& header : {"Bearer " + wrong, std::string("Bearer short"), token}) {
        auto denied = c.Patch("/api/players/me", {{"Authorization", header}}, R"({"name":"Evil"})",
                              "application/json");
        ASSERT_TRUE(denied);
        EXPECT_EQ(denied->status, 401) << header;
        EXPECT_TRUE(parse(denied).contains("error"));
    }
    // Read from the store itself: none of the denied requests changed the name.
    EXPECT_EQ(store->player(body["id"])->name, "Zed");
}

TEST_P(ApiTest, ARunIsQueuedOnceThenListedOnlyWhenProved) {
    start();
    const Account ana = join("Ana");
    const Account bo = join("Bo");
    const std::string replay = validReplay(42, "ana-1");

    auto first = submit(ana, replay);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 202);
    EXPECT_EQ(parse(first)["status"], "queued");
    const std::string id = parse(first)["id"];
    // The same bytes from the same player lead to the same run, and the queue still holds one job.
    auto again = submit(ana, replay);
    EXPECT_EQ(parse(again)["id"], id);
    EXPECT_EQ(store->queuedJobs(), 1);

    // The scripted proof rejects this text, and the words after INVALID come back below as the
    // run's reason.
    const std::string tampered = "INVALID the final state differs";
    const std::string tamperedId = parse(submit(bo, tampered))["id"];
    const std::string junkId = parse(submit(bo, "garbage"))["id"];
    auto c = service->client();
    EXPECT_EQ(parse(c.Get("/api/boards/alltime"))["total"], 0) << "listed before it was proved";

    // Until here the three runs wait in the queue. Their status, reason and rank can be checked
    // only once it is worked off.
    service->drain();
    const json run = parse(c.Get("/api/runs/" + id));
    EXPECT_EQ(run["status"], "verified");
    EXPECT_EQ(run["score"], 42);
    // Score and distance differ, 42 and 45, so mixing up the two fields would show.
    EXPECT_EQ(run["distance"], 45);
    EXPECT_EQ(run["ranks"]["alltime"], 1);
    const json rejected = parse(c.Get("/api/runs/" + tamperedId));
    EXPECT_EQ(rejected["status"], "rejected");
    EXPECT_EQ(rejected["reason"], "the final state differs");
    EXPECT_EQ(parse(c.Get("/api/runs/" + junkId))["reason"], "not a replay");

    const json board = parse(c.Get("/api/boards/alltime"));
    // Fatal, since the first entry is read next. Bo's two rejected runs must not be listed.
    ASSERT_EQ(board["entries"].size(), 1u);
    EXPECT_EQ(board["total"], 1);
    const json& e = board["entries"][0];
    for (const char* key : {"rank", "player", "name", "distance", "score", "run", "date"})
        EXPECT_TRUE(e.contains(key)) << key;
    EXPECT_EQ(e["name"], "Ana");
    EXPECT_EQ(e["run"], id);
    EXPECT_EQ(e["player"], ana.id);

    auto bytes = c.Get("/api/runs/" + id + "/replay");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->body, replay);
    EXPECT_EQ(c.Get("/api/runs/" + std::string(64, '0'))->status, 404);
    EXPECT_EQ(c.Get("/api/runs/../../etc/passwd")->status, 404);
}

TEST_P(ApiTest, SubmissionsAreBoundedAndNeedAToken) {
    start();
    const Account ana = join("Ana");
    // 64 KiB is 65536 bytes, so this body is one byte too long.
    auto big = submit(ana, std::string(64 * 1024 + 1, 'x'));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_TRUE(parse(big).contains("error"));
    // The text in front is 19 bytes and the filling 65496, together 65515: 21 bytes under the
    // limit.
    auto fits = submit(ana, "VALID 1 1 normal - " + std::string(64 * 1024 - 40, 'x'));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->status, 202);
    EXPECT_EQ(submit(ana, "")->status, 400);
    auto c = service->client();
    EXPECT_EQ(c.Post("/api/runs", "VALID 1 1", "application/octet-stream")->status, 401);
}

TEST_P(ApiTest, DailyBoardsAndTheViewersRowAround) {
    start();
    std::vector<Account> players;
    // The scores run from 100 for P0 to 111 for P11, so P11 leads the day and P0 comes last.
    for (int i = 0; i < 12; ++i) {
        players.push_back(join("P" + std::to_string(i)));
        submit(players.back(),
               validReplay(100 + i, "d" + std::to_string(i), "daily", "2027-01-03"));
    }
    // A second run for P0 on another day. It must stay off the board of 2027-01-03 and must not
    // count P0 twice on the all-time board: 13 runs, but a total of 12.
    submit(players[0], validReplay(5, "other-day", "daily", "2027-01-02"));
    service->drain();
    auto c = service->client();
    const json day = parse(c.Get("/api/boards/daily/2027-01-03?limit=3"));
    ASSERT_EQ(day["entries"].size(), 3u);
    EXPECT_EQ(day["total"], 12);
    EXPECT_EQ(day["entries"][0]["name"], "P11");
    EXPECT_EQ(day["entries"][0]["date"], "2027-01-03");
    // P5 has 105 points and six players have more (106 to 111), hence rank 7. Eleven rows centred
    // on it are ranks 2 to 12, which puts P5 at index 5.
    const json around =
        parse(c.Get("/api/boards/daily/2027-01-03?limit=11&around=" + players[5].id));
    ASSERT_EQ(around["entries"].size(), 11u);
    EXPECT_EQ(around["entries"][5]["player"], players[5].id);
    EXPECT_EQ(around["entries"][5]["rank"], 7);
    EXPECT_EQ(parse(c.Get("/api/boards/daily/2027-01-02"))["total"], 1);
    EXPECT_EQ(parse(c.Get("/api/boards/alltime"))["total"], 12);

    // Limits just outside 1 to 100, a limit that is no number, a malformed player id, a day that
    // does not exist, and a date without its leading zeros.
    for (const char* bad : {"/api/boards/alltime?limit=0", "/api/boards/alltime?limit=101",
                            "/api/boards/alltime?limit=ten", "/api/boards/alltime?around=xyz",
                            "/api/boards/daily/2027-02-30", "/api/boards/daily/2027-1-3"}) {
        auto r = c.Get(bad);
        ASSERT_TRUE(r) << bad;
        EXPECT_EQ(r->status, 400) << bad;
        EXPECT_TRUE(parse(r).contains("error")) << bad;
    }
    // 100 itself is still allowed, and a limit above the number of players returns just those
    // there are.
    EXPECT_EQ(parse(c.Get("/api/boards/alltime?limit=100"))["entries"].size(), 12u);
}

TEST_P(ApiTest, RequestsBeyondTheRatesAreToldWhenToComeBack) {
    ServiceSettings settings = test::testSettings();
    // Five requests may come at once and one more each second. Eight sent in quick succession
    // therefore give five answers and three refusals; the count relies on the loop taking less
    // than a second.
    settings.addressRate = 1;
    settings.addressBurst = 5;
    start(settings);
    auto c = service->client();
    int refused = 0;
    for (int i = 0; i < 8; ++i) {
        auto r = c.Get("/healthz");
        ASSERT_TRUE(r);
        if (r->status == 429) {
            ++refused;
            EXPECT_GE(std::stoi(r->get_header_value("Retry-After")), 1);
            EXPECT_TRUE(parse(r).contains("error"));
        }
    }
    EXPECT_EQ(refused, 3);

    // Ends the first service before the next is built. Assigning in start() alone would construct
    // the new one while the old still ran on the same store.
    service.reset();
    settings = test::testSettings();
    // One request in 100 seconds: nothing is regained during the test, so the burst of 2 is all
    // Ana has.
    settings.tokenRate = 0.01;
    settings.tokenBurst = 2;
    start(settings);
    const Account ana = join("Ana");
    EXPECT_EQ(submit(ana, validReplay(1, "a"))->status, 202);
    EXPECT_EQ(submit(ana, validReplay(2, "b"))->status, 202);
    auto third = submit(ana, validReplay(3, "c"));
    EXPECT_EQ(third->status, 429);
    EXPECT_TRUE(third->has_header("Retry-After"));
    EXPECT_EQ(submit(join("Bo"), validReplay(3, "c"))->status, 202)
        << "another token is not held back";
}

TEST_P(ApiTest, OnlyTheGamesOriginMayCallTheApiFromAPage) {
    ServiceSettings settings = test::testSettings();
    settings.gameOrigin = "https://play.example";
    start(settings);
    auto c = service->client();
    auto allowed = c.Get("/api/boards/alltime", {{"Origin", "https://play.example"}});
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
    // Without the header a browser keeps the answer from the calling page.
    auto other = c.Get("/api/boards/alltime", {{"Origin", "https://evil.example"}});
    EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
    // Browsers ask this before a POST with an Authorization header, and send the POST only if that
    // header is among those allowed.
    auto preflight = c.Options("/api/runs", {{"Origin", "https://play.example"},
                                             {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(preflight->status, 204);
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
              std::string::npos);
    EXPECT_EQ(c.Options("/api/runs", {{"Origin", "https://evil.example"}})->status, 403);
}

TEST_P(ApiTest, ThePageComesWithItsPolicyAndTheGamesTexts) {
    start();
    auto c = service->client();
    auto page = c.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    const std::string csp = page->get_header_value("Content-Security-Policy");
    // Under this policy a browser runs scripts from the service's own address but no inline ones,
    // so the page has to load /board.js as a file.
    EXPECT_NE(csp.find("script-src 'self'"), std::string::npos);
    EXPECT_NE(csp.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(page->body.find("/board.js"), std::string::npos);
    EXPECT_EQ(page->body.find("<script>"), std::string::npos) << "no inline script";
    EXPECT_EQ(c.Get("/board.js")->status, 200);
    // A language with a region falls back to the language, de-DE to German; an unknown one gets
    // English.
    EXPECT_EQ(parse(c.Get("/api/texts?lang=de-DE"))["board.today"], "HEUTE");
    EXPECT_EQ(parse(c.Get("/api/texts?lang=zh-CN"))["board.alltime"], "历史");
    EXPECT_EQ(parse(c.Get("/api/texts?lang=xx"))["board.today"], "TODAY");
}

// Opens a raw connection to the service.
int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connection is recorded and the descriptor still returned, since ASSERT cannot be
    // used in a function with a result.
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Reads give up after five seconds, so a service that neither answers nor closes cannot hang
    // the tests.
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// Reads until the service closes the connection, an error occurs or the receive timeout passes,
// and returns whatever came before that.
std::string readAll(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    return out;
}

TEST_P(ApiTest, SlowClientsAreCutOffWhileOthersAreServed) {
    ServiceSettings settings = test::testSettings();
    settings.limits.threads = 4;
    settings.limits.requestSeconds = 1;
    // The slow clients and the reader all come from the loopback address, so the bound per address
    // must not step in here.
    settings.limits.connectionsPerAddress = 0;
    start(settings);
    // More slow clients than threads, each sending a byte of its header now and then, faster
    // than any one read's timeout.
    std::vector<int> slow;
    for (int i = 0; i < 40; ++i)
        slow.push_back(connectTo(service->port()));
    const auto begin = std::chrono::steady_clock::now();
    // Six rounds of 300 ms are 1.8 seconds: longer than the one second a request may take, though
    // no single pause comes near it.
    for (int tick = 0; tick < 6; ++tick) {
        // The service may close these connections while the loop still writes to them.
        // MSG_NOSIGNAL turns that into an error to ignore, where SIGPIPE would end the test
        // program.
        for (int fd : slow)
            (void)::send(fd, "G", 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    auto c = service->client();
    auto r = c.Get("/healthz");
    ASSERT_TRUE(r) << "a reader was kept waiting by slow clients";
    EXPECT_EQ(r->status, 200);
    // Counted from before the rounds, which take 1.8 seconds, so about 2.2 remain for the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(4));
    for (int fd : slow) {
        EXPECT_EQ(readAll(fd), "") << "a slow client's connection is closed, not answered";
        ::close(fd);
    }
    // A connection kept open between requests is served again and again.
    c.set_keep_alive(true);
    for (int i = 0; i < 5; ++i) {
        auto again = c.Get("/healthz");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 200);
    }
}

TEST_P(ApiTest, ConnectionsFromOneAddressAreBounded) {
    ServiceSettings settings = test::testSettings();
    settings.limits.connectionsPerAddress = 3;
    start(settings);
    std::vector<int> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(connectTo(service->port()));
    // Gives the service time to take in the three connections, so that the next is surely the
    // fourth.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int extra = connectTo(service->port());
    // Nothing was sent on this connection: the refusal comes on connecting, without waiting for a
    // request.
    const std::string answer = readAll(extra);
    EXPECT_EQ(answer.rfind("HTTP/1.1 429", 0), 0u) << answer;
    EXPECT_NE(answer.find("Retry-After"), std::string::npos);
    ::close(extra);
    for (int fd : held)
        ::close(fd);
    // The service needs a moment to notice the closed connections; until then their places still
    // count against this address.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto c = service->client();
    EXPECT_EQ(c.Get("/healthz")->status, 200);
}

TEST_P(ApiTest, MalformedRequestsGetFourHundredsAndTheServiceLives) {
    start();
    const Account ana = join("Ana");
    // A fixed seed, so a failing request turns up again on the next run, apart from Ana's token in
    // it.
    std::mt19937 random(25);
    const std::string pieces[] = {"GET ",
                                  "POST ",
                                  "PATCH ",
                                  "/api/runs",
                                  "/api/players/me",
                                  "/api/boards/daily/",
                                  " HTTP/1.1\r\n",
                                  "Content-Length: ",
                                  "99999999999999999999",
                                  "-1",
                                  "Transfer-Encoding: chunked\r\n",
                                  "Authorization: Bearer " + ana.token + "\r\n",
                                  "\r\n",
                                  "\r\n\r\n",
                                  "%00",
                                  "\xff\xfe",
                                  "{\"name\":",
                                  "zz\r\n",
                                  "0\r\n\r\n",
                                  "?limit="};
    int answered = 0;
    // TAVRIK_BOARD_FUZZ asks for more (scripts and long runs); CI's default stays quick.
    const char* more = std::getenv("TAVRIK_BOARD_FUZZ");
    // A value that is not a number becomes 0: no request is sent, and the check on the number
    // answered fails.
    const int count = more ? std::atoi(more) : 300;
    for (int i = 0; i < count; ++i) {
        std::string request;
        const int parts = 1 + static_cast<int>(random() % 12);
        for (int p = 0; p < parts; ++p)
            request += pieces[random() % std::size(pieces)];
        // One request in three gets a random byte somewhere. At least one piece was added, so the
        // size is never zero here.
        if (random() % 3 == 0) request[random() % request.size()] = static_cast<char>(random());
        request += "\r\n\r\n";
        const int fd = connectTo(service->port());
        (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        // The sending side is already shut, so a body promised by Content-Length but never sent
        // ends at once for the service.
        const std::string answer = readAll(fd);
        ::close(fd);
        // Closing without an answer is allowed; the count after the loop limits how often.
        if (answer.empty()) continue;
        ++answered;
        // "HTTP/1.1 " takes nine characters, so the three digits of the status start at index 9.
        const int status = std::stoi(answer.substr(9, 3));
        // The pieces can happen to form a valid request, hence 200 and 202. A status of 500 or
        // above fails.
        EXPECT_TRUE((status >= 400 && status < 500) || status == 202 || status == 200)
            << status << " for " << request;
    }
    // With 300 requests more than 100 need an answer, so a service that merely drops connections
    // does not pass.
    EXPECT_GT(answered, count / 3);
    auto c = service->client();
    EXPECT_EQ(c.Get("/healthz")->status, 200);
}

// A database that cannot be reached, whatever is asked of it.
class UnreachableStore : public Store {
  public:
    // As it never returns, the overrides can call it and need no return value of their own.
    [[noreturn]] static void down() { throw StoreUnavailable("connection refused"); }
    void createPlayer(const Player&, const std::string&, int64_t) override { down(); }
    std::optional<Player> playerByTokenHash(const std::string&) override { down(); }
    std::optional<Player> player(const std::string&) override { down(); }
    bool renamePlayer(const std::string&, const std::string&) override { down(); }
    RunRecord submitRun(const std::string&, const std::string&, std::string_view,
                        int64_t) override {
        down();
    }
    std::optional<RunRecord> run(const std::string&) override { down(); }
    std::optional<std::string> replay(const std::string&) override { down(); }
    std::optional<Job> claimJob(const std::string&, int64_t, int64_t) override { down(); }
    bool finishJob(const std::string&, const std::string&, const JobOutcome&) override { down(); }
    int64_t queuedJobs() override { down(); }
    BoardPage top(const std::string&, int) override { down(); }
    BoardPage around(const std::string&, const std::string&, int) override { down(); }
    int64_t rankFor(const std::string&, const std::string&, int, int64_t) override { down(); }
};

TEST(ApiDatabaseDown, EveryRequestThatNeedsTheDatabaseIsA503ToTryAgain) {
    UnreachableStore store;
    RunningService service(store, test::testSettings());
    auto c = service.client();
    // As long as a real token, so that the submission gets as far as the database and is not
    // turned away for its form.
    const std::string token(64, 'a');
    // Results can be moved but not copied, so an initializer list cannot hold them; the lambda
    // fills the vector and leaves it const.
    const std::vector<httplib::Result> answers = [&] {
        std::vector<httplib::Result> r;
        r.push_back(c.Get("/healthz"));
        r.push_back(c.Get("/api/boards/alltime"));
        r.push_back(c.Post("/api/players", R"({"name":"Ana"})", "application/json"));
        r.push_back(c.Post("/api/runs", {{"Authorization", "Bearer " + token}}, "VALID 1 1",
                           "application/octet-stream"));
        return r;
    }();
    for (const auto& r : answers) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 503);
        EXPECT_TRUE(r->has_header("Retry-After"));
        EXPECT_TRUE(parse(r).contains("error"));
    }
    EXPECT_EQ(c.Get("/")->status, 200) << "the page itself needs no database";
}

// Each value goes to openTestStore and also ends the test's name, where only letters, digits and
// underscores are allowed.
INSTANTIATE_TEST_SUITE_P(Backends, ApiTest, ::testing::Values("Sqlite", "Postgres"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace tvk::board
