// What the three live-baccarat readers share (the DG and MT clients' socket reader, the T9 legacy
// client's bridge and the T9 H5 client's observer): the envelope of every message they post on
// "jix:mobile-baccarat", the post itself, and the loop that posts each changed table once, cut to
// the store's cap. The caps are the program's own, which the wrapper declares before the modules
// (jixTableEventBudget, jixMaxRoadTokens, jixMaxTables). The early script carries this module
// before its reader and nothing else, so it uses no other module.
const jixLiveBaccaratEvents = Object.freeze({
  // The UTF-8 size of a body as JSON, the measure of the store's cap.
  bodyBytes(body) {
    return new TextEncoder().encode(JSON.stringify(body)).length;
  },
  // A table event under the budget: the older half of its road goes first, again and again, then
  // its label; null when even that does not fit.
  fitTableEvent(event) {
    const bytes = jixLiveBaccaratEvents.bodyBytes;
    let body = event;
    while (bytes(body) > jixTableEventBudget && Array.isArray(body.road) && body.road.length > 0) {
      body = {...body, road: body.road.slice(Math.max(1, body.road.length >> 1))};
    }
    if (bytes(body) > jixTableEventBudget && body.tableLabel !== undefined) {
      const {tableLabel, ...rest} = body;
      body = rest;
    }
    return bytes(body) > jixTableEventBudget ? null : body;
  },
  // The messages of one reader. `head(kind)` is the envelope of a message of that kind, with `h5`
  // last unless it is null; `post(body)` never throws, since the view may be gone. `postTables`
  // takes the content of each of `items` from `contentOf` (nothing: skipped) and posts its table
  // event, with `activeTableId` unless `activeTable` is null, when it differs from the content
  // last posted for that table and fits; it stops after `most` posts. The arguments are
  // positional: a missing member of an options object would be read from the page's prototypes.
  sender(nonce, frameID, provider, h5) {
    const seen = new Map();  // table number → the content last posted
    const post = (body) => {
      try { window.webkit.messageHandlers.jixReader.postMessage(body); } catch (error) { /* the view is gone */ }
    };
    const head = (kind) => {
      const envelope = {channel: 'jix:mobile-baccarat', protocolVersion: 1, nonce, frameID, provider, game: 'Baccarat',
        kind, checkedAt: Date.now()};
      return h5 === null ? envelope : {...envelope, h5};
    };
    const postTables = (items, contentOf, activeTable, most) => {
      let posted = 0;
      for (const item of items) {
        if (posted >= most) break;
        const content = contentOf(item);
        if (!content) continue;
        const signature = JSON.stringify(content);
        if (seen.get(content.tableId) === signature) continue;
        const event = {...head('table'), ...content};
        const body = jixLiveBaccaratEvents.fitTableEvent(activeTable === null ? event :
          {...event, activeTableId: activeTable});
        if (!body) continue;
        seen.set(content.tableId, signature);
        post(body);
        posted += 1;
      }
    };
    return Object.freeze({head, post, postTables});
  },
  // The time of the game's last message to send with a heartbeat checked at `checkedAt`, from the
  // client's stamp of it (ms since 1970; null or 0 when it has none, sent as 0). The client stamps
  // with the wall clock of the moment, so once that clock is stepped its stamp reads older or newer
  // than it is: after a set-back a stamp from before it is still ahead of the clock, and held to the
  // clock it would read as a message heard just now. The stamp is therefore timed on the page's
  // monotonic clock from when it was seen to change, and sent as that age before `checkedAt`, on
  // the clock of the moment. The record is kept in the document under `name` (null: only in this
  // closure), so a reader that replaces another goes on timing the stamp its predecessor saw.
  messageClock(name) {
    let own = null;
    return (stamp, checkedAt) => {
      if (typeof stamp !== 'number' || !Number.isSafeInteger(stamp) || stamp <= 0) return 0;
      const now = performance.now();
      let seen = own;
      if (name !== null) {
        try { seen = window[name]; } catch (error) { seen = null; }
      }
      if (!seen || seen.stamp !== stamp || typeof seen.since !== 'number' || !(seen.since <= now)) {
        seen = Object.freeze({stamp, since: now - Math.max(0, checkedAt - stamp)});
        own = seen;
        if (name !== null) {
          try { window[name] = seen; } catch (error) { /* this reader alone keeps it */ }
        }
      }
      return Math.max(0, checkedAt - Math.round(now - seen.since));
    };
  },
});
