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
  // A whole number the client may keep as a number or as decimal text; null for anything else.
  integer(value) {
    const number = typeof value === 'string' && /^[0-9]{1,15}$/.test(value) ? Number(value) : value;
    return typeof number === 'number' && Number.isSafeInteger(number) ? number + 0 : null;
  },
  // A round identifier as decimal text: the client may keep it as a number or as text.
  roundText(value) {
    if (typeof value === 'string' && /^[0-9]{1,18}$/.test(value)) return `${value}`;
    return typeof value === 'number' && Number.isSafeInteger(value) && value > 0 ? `${value}` : null;
  },
  // The UTF-8 size of a body as JSON, the measure of the channels' caps.
  bodyBytes(body) {
    return new TextEncoder().encode(JSON.stringify(body)).length;
  },
  // The packet under `maxBytes`, made so by leaving out its oldest `records`; null when even
  // without records it is too large.
  fitRecords(packet, maxBytes) {
    let body = packet;
    while (jixReaderKit.bodyBytes(body) > maxBytes && body.records.length > 0) {
      body = {...body, records: body.records.slice(1)};
    }
    return jixReaderKit.bodyBytes(body) > maxBytes ? null : body;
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
  // A sender that posts a reader's body, with `checkedAt` added, only when it differs from the
  // last one posted or `keepaliveMs` have passed since; `fit` makes the packet fit the channel's
  // cap or answers null, and then nothing is posted. Answers whether it posted.
  poster(keepaliveMs, fit) {
    let lastSignature = '';
    let lastPostAt = 0;
    return (body, checkedAt) => {
      const signature = JSON.stringify(body);
      if (signature === lastSignature && checkedAt - lastPostAt < keepaliveMs) return false;
      const packet = fit({...body, checkedAt});
      if (!packet) return false;
      lastSignature = signature;
      lastPostAt = checkedAt;
      window.webkit.messageHandlers.jixReader.postMessage(packet);
      return true;
    };
  },
  // A `fit` for `poster`: the packet as it is while it stays under `maxBytes`, else null.
  under(maxBytes) {
    return (packet) => (jixReaderKit.bodyBytes(packet) <= maxBytes ? packet : null);
  },
  // Installs a polling reader as `window[pageName]`, after stopping the one before it. The page
  // object carries `methods` and a stop() that ends the timer and removes the object; while
  // `reading`, `tick` runs at once and then every `tickMs`. A tick that throws is tried again
  // at the next one, and a tick that comes after stop() does nothing. Answers a function that
  // tells whether the reader still runs.
  startReader(pageName, {reading, tickMs, tick, methods = {}, onPageHide = null}) {
    try {
      window[pageName]?.stop?.();
    } catch (error) {
      // The old reader goes anyway.
    }
    let timer = null;
    const reader = {
      ...methods,
      stop() {
        if (timer !== null && onPageHide) {
          try { window.removeEventListener('pagehide', onPageHide); } catch (error) { /* never into the caller */ }
        }
        jixReaderKit.endInterval(timer);
        timer = null;
        if (window[pageName] === reader) delete window[pageName];
      },
    };
    window[pageName] = reader;
    const running = () => timer !== null;
    if (!reading) return running;
    if (onPageHide) window.addEventListener('pagehide', onPageHide);
    const guarded = () => {
      if (timer === null) return;
      try {
        tick();
      } catch (error) {
        // A page that changed under the reader is read again at the next tick.
      }
    };
    timer = setInterval(guarded, tickMs);
    guarded();
    return running;
  },
  // A fresh frame id of lowercase hexadecimal digits, `bytes` random bytes long.
  randomID(bytes) {
    return Array.from(crypto.getRandomValues(new Uint8Array(bytes)), (byte) => byte.toString(16).padStart(2, '0'))
      .join('');
  },
});
