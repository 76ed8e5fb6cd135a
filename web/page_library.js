// Functions of the browser build that replace emscripten's own, and the few of our own that
// need emscripten's JavaScript side.
mergeInto(LibraryManager.library, {
  // Debian's SDL2 is newer than this compiler and uses two helpers that it does not link
  // by itself; without them opening audio throws. SDL asks for the pixel ratio, so hanging
  // them here brings them in.
  emscripten_get_device_pixel_ratio__deps: ["$autoResumeAudioContext", "$dynCall"],
  // Phones report device pixel ratios of 3 and more; drawing at 2 keeps them smooth and
  // still sharp.
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio === "number" && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2.0);
  },

  // Stops a request of emscripten's fetch in the browser, with none of its handlers left to
  // run: this emscripten's own close only forgets the request, which then goes on and writes
  // into memory that is no longer its own. The runtime no longer waits for it either.
  tavrik_fetch_abort__deps: ["$Fetch", "$runtimeKeepalivePop"],
  tavrik_fetch_abort: function (id) {
    var xhr = Fetch.xhrs[id - 1];
    if (!xhr || xhr.tavrikStopped) return;
    xhr.tavrikStopped = true;
    xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
    try {
      xhr.abort();
    } catch (e) {}
    runtimeKeepalivePop();
  },
});
