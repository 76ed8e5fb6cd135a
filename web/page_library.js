// Functions of the browser build that replace emscripten's own.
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
});
