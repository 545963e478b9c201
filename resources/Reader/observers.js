// Helpers every reader module after this one shares; they run inside the wrapper, out of the
// page's reach by name.
const jixReaderKit = Object.freeze({
  // One value of the page, or undefined: a getter or proxy of the page may throw.
  read(object, key) {
    try {
      return object !== null && (typeof object === 'object' || typeof object === 'function') ? object[key] : undefined;
    } catch (error) {
      return undefined;
    }
  },
  // The UTF-8 size of a body as JSON, the measure of the channels' caps.
  bodyBytes(body) {
    return new TextEncoder().encode(JSON.stringify(body)).length;
  },
  // Ends a reader's interval timer; never throws, since the session's stop scripts call the
  // readers one after another and a page may have broken clearInterval. A tick that still comes
  // must find its reader stopped.
  endInterval(timer) {
    try {
      if (timer !== null) clearInterval(timer);
    } catch (error) {
      // The reader's own stopped flag keeps the tick from reading.
    }
  },
  // A fresh frame id of lowercase hexadecimal digits, `bytes` random bytes long.
  randomID(bytes) {
    return Array.from(crypto.getRandomValues(new Uint8Array(bytes)), (byte) => byte.toString(16).padStart(2, '0'))
      .join('');
  },
});
// Placeholder until the real reader arrives: creates its page object and posts nothing.
{
  const reader = { stop() { if (window.__jixAtgReadonly === reader) delete window.__jixAtgReadonly; } };
  window.__jixAtgReadonly = reader;
}
