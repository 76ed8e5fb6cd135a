/*
 * Serves the leaderboard page as three constant texts, HTML, script and style, and picks the
 * translated strings it shows. The HTML carries headings, empty lists and a flag for replay links.
 * In the browser the script first fetches the texts, then loads both boards and fills the lists,
 * using class names the style knows. pageTexts supplies keys the script looks up, so a key renamed
 * on one side must change on the other.
 */
#include "board/web_page.h"

#include "platform/core/device_language.h"
#include "scene/texts.h"

namespace tvk::board {

namespace {

// The script finds the sections by id and the headings by data-text, and the English words here
// stay when no text arrives. Under kContentSecurityPolicy an inline script or style added here
// would be blocked.
const char* kPage = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>TAVRIK</title>
<link rel="stylesheet" href="/board.css">
<script src="/board.js" defer></script>
</head>
<body data-watch="@WATCH@">
<main>
<h1 id="title">TAVRIK</h1>
<section id="today"><h2 data-text="board.today">TODAY</h2><ol class="rows"></ol></section>
<section id="alltime"><h2 data-text="board.alltime">ALL TIME</h2><ol class="rows"></ol></section>
</main>
</body>
</html>
)";

// Texts are awaited before the boards, because rows take their link label from them. An id that is
// not 32 lowercase hex digits counts as none, so it never reaches a request. A viewer ranked 250
// is missing from the first 100, so a second request with limit=1 fetches that row, shown after a
// gap. The day comes from toISOString and is therefore UTC, like utcDay on the server. A failed
// request empties its list, but the section is still marked ready.
const char* kScript = R"JS('use strict';
// The board's page: both boards, the viewer's own row when a player id is known (from the
// address, ?player=ID, or saved by the game in this browser), texts in the browser's language.
(function () {
  const texts = {};
  const t = (key, fallback) => texts[key] || fallback;
  const params = new URLSearchParams(location.search);
  let player = params.get('player') || '';
  try {
    if (player) localStorage.setItem('tavrik.board.player', player);
    else player = localStorage.getItem('tavrik.board.player') || '';
  } catch (e) { /* storage may be off */ }
  if (!/^[0-9a-f]{32}$/.test(player)) player = '';
  const canWatch = document.body.dataset.watch === '1';

  function today() {
    return new Date().toISOString().slice(0, 10);
  }

  function row(entry, own) {
    const li = document.createElement('li');
    if (own) li.className = 'own';
    const cells = [['rank', '#' + entry.rank], ['name', entry.name], ['score', String(entry.score)]];
    for (const [cls, value] of cells) {
      const span = document.createElement('span');
      span.className = cls;
      span.textContent = value;  // names are the players' own: text, never markup
      li.appendChild(span);
    }
    if (canWatch) {
      const a = document.createElement('a');
      a.className = 'watch';
      a.href = '/play/?replay=' + encodeURIComponent('/api/runs/' + entry.run + '/replay');
      a.textContent = t('board.watch', 'WATCH');
      li.appendChild(a);
    }
    return li;
  }

  async function getJson(url) {
    const res = await fetch(url, { headers: { Accept: 'application/json' } });
    if (!res.ok) throw new Error(url + ': ' + res.status);
    return res.json();
  }

  async function show(section, path) {
    const list = section.querySelector('.rows');
    try {
      const top = await getJson(path + '?limit=100');
      list.replaceChildren();
      for (const e of top.entries) list.appendChild(row(e, e.player === player));
      if (player && !top.entries.some(e => e.player === player)) {
        const mine = await getJson(path + '?limit=1&around=' + player);
        if (mine.entries.length) {
          const gap = document.createElement('li');
          gap.className = 'gap';
          gap.textContent = '…';
          list.appendChild(gap);
          list.appendChild(row(mine.entries[0], true));
        }
      }
      if (!list.children.length) {
        const li = document.createElement('li');
        li.className = 'empty';
        li.textContent = t('board.empty', 'No runs yet');
        list.appendChild(li);
      }
    } catch (e) {
      list.replaceChildren();
    }
    section.dataset.ready = '1';
  }

  async function start() {
    try {
      Object.assign(texts, await getJson('/api/texts?lang=' + encodeURIComponent(navigator.language || 'en')));
      document.documentElement.lang = texts.lang || 'en';
    } catch (e) { /* English stays */ }
    for (const h of document.querySelectorAll('[data-text]')) h.textContent = t(h.dataset.text, h.textContent);
    document.title = t('menu.title', 'TAVRIK') + ' ' + t('gameover.leaderboard', 'LEADERBOARD');
    await Promise.all([
      show(document.getElementById('today'), '/api/boards/daily/' + today()),
      show(document.getElementById('alltime'), '/api/boards/alltime'),
    ]);
    document.body.dataset.ready = '1';
  }
  start();
})();
)JS";

// The own, gap, empty, rank, name, score and watch classes are set by the script. The name takes
// the space left in its row and is cut with an ellipsis when too long.
const char* kStyle =
    R"(body { margin: 0; background: #10131c; color: #f2f2f2; font: 16px/1.4 sans-serif; }
main { max-width: 40em; margin: 0 auto; padding: 1em; }
h1 { text-align: center; letter-spacing: 0.2em; }
section { margin: 1.5em 0; }
h2 { font-size: 1.1em; border-bottom: 2px solid #ff8a3d; padding-bottom: 0.2em; }
ol.rows { list-style: none; padding: 0; margin: 0; }
ol.rows li { display: flex; gap: 0.8em; padding: 0.3em 0.2em; border-bottom: 1px solid #2a2f3d; }
ol.rows li.own { background: #2d2417; }
.rank { width: 4em; color: #ff8a3d; }
.name { flex: 1; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
.score { font-variant-numeric: tabular-nums; }
.watch { color: #7cc7ff; }
li.empty, li.gap { color: #8a8f9c; }
)";

}  // namespace

WebFile webPage(bool canWatch) {
    std::string body = kPage;
    // The 7 is the length of the placeholder, which must stay in kPage: without it find gives npos
    // and replace throws. The script shows replay links only for "1".
    body.replace(body.find("@WATCH@"), 7, canWatch ? "1" : "0");
    return {"text/html; charset=utf-8", std::move(body)};
}

WebFile webScript() {
    return {"text/javascript; charset=utf-8", kScript};
}

WebFile webStyle() {
    return {"text/css; charset=utf-8", kStyle};
}

// The result is one flat object of key to text, plus "lang", which the script puts on the
// document.
nlohmann::json pageTexts(std::string_view browserLanguage) {
    std::string language = languageFromLocale(browserLanguage);
    // Every name that starts with "Chinese" is folded into one, to match a table by that exact
    // name.
    if (language.rfind("Chinese", 0) == 0) language = "Chinese";
    const auto tables = gameTextTables();
    // The first table is the fallback and is treated as the English one below. The pointer refers
    // into the local tables, so the texts are copied into the result before they go.
    const GameTextTable* chosen = &tables.front();
    for (const GameTextTable& table : tables)
        if (table.language == language) chosen = &table;
    nlohmann::json texts = nlohmann::json::object();
    for (const GameText& text : chosen->texts) {
        // Only the strings the page uses are sent, not the game's whole table.
        if (text.key.rfind("board.", 0) == 0 || text.key == "menu.title" ||
            text.key == "gameover.leaderboard")
            texts[std::string(text.key)] = std::string(text.text);
    }
    std::string tag;
    // Keeps up to three lowercase letters before the first separator: "de-DE" gives "de", and
    // "pt", which has none, stays whole.
    for (char c : browserLanguage.substr(0, browserLanguage.find_first_of("-_")))
        if (c >= 'a' && c <= 'z' && tag.size() < 3) tag += c;
    // With the fallback table the page is English whatever the browser asked for, so the tag must
    // say so too.
    texts["lang"] = chosen == &tables.front() || tag.empty() ? "en" : tag;
    return texts;
}

}  // namespace tvk::board
