// The T9 visible-game reader. In the main frame of the T9 root page it tells the session, on
// "jix:t9-visible-game", whether the H5 client shows a baccarat table: once when it first finds
// the client, then at every change. The session takes it only from the main frame of a game window.
{
  // ---- Reading adapter: everything this reader knows about the H5 client -------------------------
  const T9_VISIBLE_ADAPTER = {
    // The global name under which the H5 client keeps its store.
    client: 'h5Client',
    // The room the client has open, and in it the kind of game the room shows.
    room: 'room',
    gameType: 'gameType',
    // The value of `gameType` for a baccarat room.
    baccarat: 'Baccarat',
  };

  const CHANNEL = 'jix:t9-visible-game';
  const TICK_MS = 1000;  // the answer changes when the player enters or leaves a room
  const PAGE_NAME = '__jixT9VisibleIdentityV1';
  const {read, randomID} = jixReaderKit;


  // The page object is made in every frame, so the session's stop scripts find it everywhere; it
  // reads only in the main frame of the root page.
  const install = (reading) => {
    try { window[PAGE_NAME]?.stop?.(); } catch (error) { /* the old reader goes anyway */ }
    const frameID = `visible-${randomID(12)}`;
    let timer = null;
    // Nothing is posted until the client is first seen: a root page without it is not a game.
    let reported = null;
    const tick = () => {
      if (timer === null) return;
      try {
        const client = read(window, T9_VISIBLE_ADAPTER.client);
        if (!client && reported === null) return;
        const present = read(read(client, T9_VISIBLE_ADAPTER.room), T9_VISIBLE_ADAPTER.gameType) ===
          T9_VISIBLE_ADAPTER.baccarat;
        if (present === reported) return;
        reported = present;
        window.webkit.messageHandlers.jixReader.postMessage({channel: CHANNEL, protocolVersion: 1, nonce: jixNonce,
          provider: 'T9', game: 'Baccarat', frameID, checkedAt: Date.now(), present});
      } catch (error) {
        // Read again at the next tick.
      }
    };
    const reader = {
      stop() {
        jixReaderKit.endInterval(timer);
        timer = null;
        if (window[PAGE_NAME] === reader) delete window[PAGE_NAME];
      },
    };
    window[PAGE_NAME] = reader;
    if (!reading) return;
    timer = setInterval(tick, TICK_MS);
    tick();
  };

  try {
    install(window.top === window && location.pathname === '/');
  } catch (error) {
    // Never into the page.
  }
}
