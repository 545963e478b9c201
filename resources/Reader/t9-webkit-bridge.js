// The T9 legacy client's reader: twice a second it takes the observer's reading of the client and
// posts, on "jix:mobile-baccarat" with `h5` false, its presence, a heartbeat of the client's
// connection and one "table" event whenever a table's round, status, road or result changes. Each
// reading is also kept for the observer's idle proof. Its page object is the one the session's T9
// stop addresses, so stopping it ends the reading.
{
  const MAX_EVENTS_PER_TICK = 8;  // the rest wait for the next tick
  const TICK_MS = 500;
  const HEARTBEAT_MS = 2000;      // the store counts a source silent after 6 s
  const PAGE_NAME = '__jixT9WebKitBridgeV1';
  const {randomID} = jixReaderKit;

  const install = (reading) => {
    const frameID = `t9-${randomID(12)}`;
    const observer = reading ? jixT9Legacy.install(jixNonce) : null;
    let announced = false;
    // Paced on the monotonic clock, which a step of the wall clock leaves alone.
    let lastHeartbeat = -Infinity;
    let lastShown = null;
    let lastWallet = '';
    const events = jixLiveBaccaratEvents.sender(jixNonce, frameID, 'T9', false);
    const {post, head} = events;
    const tick = () => {
      try {
        observer.record();
        const now = jixT9Legacy.reading();
        if (!now) return;
        if (!announced) {
          announced = true;
          post(head('presence'));
        }
        const at = Date.now();
        const pace = performance.now();
        const beating = pace - lastHeartbeat >= HEARTBEAT_MS || now.shown !== lastShown;
        if (beating) {
          lastHeartbeat = pace;
          lastShown = now.shown;
          // The client's gap is its own measure of the time since its last message, so the stamp
          // is on the wall clock of this moment, whatever steps it took before.
          const envelope = head('heartbeat');
          const beat = {...envelope, hooked: true, online: now.connected,
            lastMessageAt: now.gapMs === null ? 0 : Math.max(0, envelope.checkedAt - now.gapMs)};
          post(now.shown === null ? beat : {...beat, activeTableId: now.shown});
        }
        // The balance on every change and with each heartbeat, since the store takes it for a few
        // seconds only.
        const wallet = now.wallet ? JSON.stringify(now.wallet) : '';
        if (now.wallet && (wallet !== lastWallet || beating)) {
          lastWallet = wallet;
          post({...head('bankroll'), tableId: now.shown, activeTableId: now.shown,
            bankroll: {...now.wallet, observedAt: at}});
        }
        events.postTables(now.tables, (content) => content, now.shown, MAX_EVENTS_PER_TICK);
      } catch (error) {
        // A page that changed under the reader is read again at the next tick.
      }
    };
    // The page is going: the handler goes with it, and the store hears that the reader leaves.
    const leave = () => {
      try { observer.forget(); } catch (error) { /* nothing kept */ }
      if (announced) post(head('leaving'));
    };

    jixReaderKit.startReader(PAGE_NAME, {reading: observer !== null, tickMs: TICK_MS, tick, onPageHide: leave});
  };

  try {
    install(jixT9Legacy.onClientPage());
  } catch (error) {
    // Never into the page.
  }
}
