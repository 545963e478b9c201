// The live-baccarat reader of the DG and MT table clients. The early script installs it at
// document start in every frame, before the page makes its sockets, so it can listen to the
// table client's own server messages; it posts on "jix:mobile-baccarat" only once it has seen
// messages of a known client on one of that client's table pages: presence, a heartbeat of the
// connection, one "table" event per change of a table's round, status, road or result, and
// "leaving" when the page goes. The main script carries it too, so a refresh that brings a new
// nonce replaces the running reader in place, on the sockets it already hears.
function installJixExternalBaccarat(nonce, frameID, debugDiagnostics) {
  // ---- Reading adapters: everything this reader knows about the two table clients --------------
  // Correct these entries, and nothing below them, when a client changes its messages. Each
  // client sends JSON text frames on its socket; one field names the message, others carry it.
  const ADAPTERS = [
    {
      // The provider code the table store expects, and the prefix of this reader's frame id.
      provider: 'DG', tag: 'dg',
      // The table pages of the client (desktop and mobile).
      pages: ['/ddnewpc/index.html', '/ddnewwap/index.html'],
      // The field naming a message, and the names of the messages read: the table the player
      // joined (with its bet limits and chip unit), one table's state (sent on every change of
      // round, status, road or result), the player's balance, and a bet the server accepted.
      command: 'cmd', join: 'joinTable', state: 'tableInfo', balance: 'userBalance', bet: 'betAccepted',
      // Amounts of those messages, in currency units.
      minimum: 'minBet', maximum: 'maxBet', chip: 'chipUnit', amount: 'balance',
      // Fields of a table state.
      table: 'tableId', round: 'roundNo', status: 'state', road: 'road', label: 'tableName', result: 'result',
      // The client's status codes and the table store's codes for them.
      statuses: {1: 101, 2: 103, 3: 106, 4: 107, 5: 104, 6: 105, 7: 109, 0: 0},
      // The road as a text of letters, oldest first, and the letters.
      roadTokens: {B: 'banker', P: 'player', T: 'tie'},
      // Fields of a result: each side's cards as [suit, rank] pairs in dealing order, the points
      // and the winner (a road letter). Suits are the client's numbers.
      playerCards: 'player', bankerCards: 'banker', playerPoints: 'playerPoint', bankerPoints: 'bankerPoint',
      winner: 'winner', suits: {1: 'S', 2: 'H', 3: 'C', 4: 'D'},
    },
    {
      provider: 'MT', tag: 'mt',
      pages: ['/'],
      command: 'type', join: 'enterTable', state: 'tableState', balance: 'wallet', bet: 'betOk',
      minimum: 'min', maximum: 'max', chip: 'chip', amount: 'amount',
      table: 'tid', round: 'gameCode', status: 'phase', road: 'history', label: 'name', result: 'outcome',
      statuses: {BETTING: 101, STOPPED: 103, DEALING: 106, RESULT: 107, SHUFFLE: 104, CLOSED: 105, AWAY: 109},
      roadTokens: {b: 'banker', p: 'player', t: 'tie'},
      playerCards: 'p', bankerCards: 'b', playerPoints: 'ps', bankerPoints: 'bs', winner: 'w',
      suits: {s: 'S', h: 'H', c: 'C', d: 'D'},
    },
  ];

  // ---- Limits ---------------------------------------------------------------------------------
  const MAX_FRAME_CHARS = 65536;      // longer socket frames are not table messages
  const MAX_ROAD = jixMaxRoadTokens;  // the store's longest road
  const MAX_ROAD_TEXT = jixMaxRoadTextChars;  // a longer road text is no road
  const MAX_TABLES = jixMaxTables;    // the most tables the store keeps
  const FLUSH_MS = 250;               // changes within this time go out together, one event per table
  const HEARTBEAT_MS = 2000;          // the store counts a source silent after 6 s
  const HOOK = Symbol.for('jix.externalBaccarat.hook');

  try {
    if (typeof nonce !== 'string' || !/^[a-f0-9]{48}$/.test(nonce)) return false;
    const adapter = ADAPTERS.find((entry) => entry.pages.includes(location.pathname));
    if (!adapter) return false;

    // The socket hook, made once per window: it keeps the open sockets so that a reader installed
    // later (a refresh) hears the same connection, and passes each text frame to the reader that
    // listens now. The page keeps the wrapped constructor; without a reader it does nothing.
    let hook = window[HOOK];
    if (!hook) {
      const Native = window.WebSocket;
      if (typeof Native !== 'function') return false;
      // `known`: a client's messages were heard here; `activeTable`: the table it joined last.
      hook = {sockets: new Set(), reader: null, known: false, activeTable: null, limits: null};
      class ObservedSocket extends Native {
        constructor(...args) {
          super(...args);
          hook.sockets.add(this);
          hook.reader?.attach(this);
        }
      }
      Object.defineProperty(window, HOOK, {value: hook});
      window.WebSocket = ObservedSocket;
    }
    try { hook.reader?.stop(); } catch (error) { /* the old reader goes anyway */ }

    const readerID = `${adapter.tag}-${frameID && /^[a-z0-9]{1,40}$/.test(frameID) ? frameID :
      Array.from(crypto.getRandomValues(new Uint8Array(12)), (b) => b.toString(16).padStart(2, '0')).join('')}`;
    const read = (object, key) => {
      try {
        return object !== null && typeof object === 'object' ? object[key] : undefined;
      } catch (error) {
        return undefined;
      }
    };
    const integer = (value) => (typeof value === 'number' && Number.isSafeInteger(value) ? value + 0 : null);
    const text = (value, most) => (typeof value === 'string' && value.length > 0 && value.length <= most ? `${value}` :
      null);
    const status = (value) => {
      const code = (typeof value === 'number' || typeof value === 'string') ?
        adapter.statuses[`${value}`] : undefined;
      return typeof code === 'number' ? code : null;
    };
    const road = (value) => {
      if (typeof value !== 'string' || value.length > MAX_ROAD_TEXT) return null;
      const entries = Array.from(value.slice(-MAX_ROAD), (letter) => adapter.roadTokens[letter] ?? null);
      return entries.includes(null) ? null : entries;
    };
    const cards = (value) => {
      if (!Array.isArray(value) || value.length < 2 || value.length > 3) return null;
      const codes = value.map((card) => {
        const suit = adapter.suits[`${read(card, 0)}`];
        const rank = integer(read(card, 1));
        return suit && rank !== null && rank >= 1 && rank <= 13 ? `${suit}${rank}` : null;
      });
      return codes.includes(null) ? null : codes;
    };
    const result = (value) => {
      const playerCards = cards(read(value, adapter.playerCards));
      const bankerCards = cards(read(value, adapter.bankerCards));
      const playerPoints = integer(read(value, adapter.playerPoints));
      const bankerPoints = integer(read(value, adapter.bankerPoints));
      const winner = adapter.roadTokens[`${read(value, adapter.winner)}`];
      if (!playerCards || !bankerCards || playerPoints === null || bankerPoints === null || !winner) return null;
      return {playerCards, bankerCards, playerPoints, bankerPoints, winner};
    };

    let stopped = false;
    let announced = false;
    let activeTable = hook.activeTable;
    let limits = hook.limits;        // the joined table's limits and chip unit, in cents
    let balanceCents = null;
    let openBet = false;             // a bet was accepted and its round has not ended
    let awaitingBalance = false;     // that round ended and the server has not sent the new balance
    let lastMessageStamp = 0;        // Date.now() when the last table message came
    const lastMessageAt = jixLiveBaccaratEvents.messageClock(null);
    let flushTimer = null;
    let beatTimer = null;
    let listening = new Map();       // socket → its message listener
    let tables = new Map();          // table number → the content last read

    const events = jixLiveBaccaratEvents.sender(nonce, readerID, adapter.provider, null);
    const {post, head} = events;
    const online = () => Array.from(hook.sockets).some((socket) => read(socket, 'readyState') === 1);
    const cents = (value) => (typeof value === 'number' && Number.isFinite(value) && value >= 0 &&
      value <= 9999999999 ? Math.round(value * 100) : null);
    // The balance at the joined table, once the balance and the table's limits are known.
    const bankroll = () => {
      if (stopped || !announced || activeTable === null || limits === null || balanceCents === null) return;
      post({...head('bankroll'), tableId: activeTable, activeTableId: activeTable,
        bankroll: {tableID: activeTable, balanceCents, ...limits, settled: !openBet && !awaitingBalance, observedAt: Date.now(),
          provider: adapter.provider}});
    };
    const heartbeat = () => {
      if (stopped || !announced) return;
      const envelope = head('heartbeat');
      const beat = {...envelope, hooked: true, online: online(),
        lastMessageAt: lastMessageAt(lastMessageStamp, envelope.checkedAt)};
      post(activeTable === null ? beat : {...beat, activeTableId: activeTable});
      // The store takes a balance for a few seconds only.
      bankroll();
    };

    // Every table whose content changed since it was last posted, in one event each.
    const flush = () => {
      flushTimer = null;
      if (stopped) return;
      events.postTables(tables.values(), (content) => content, activeTable, Infinity);
    };

    // One socket frame: a join or a table state of the client, or nothing this reader knows.
    const hear = (data) => {
      if (stopped || typeof data !== 'string' || data.length > MAX_FRAME_CHARS) return;
      let message = null;
      try { message = JSON.parse(data); } catch (error) { return; }
      const command = read(message, adapter.command);
      if (command === adapter.balance && announced) {
        const amount = cents(read(message, adapter.amount));
        if (amount !== null && (amount !== balanceCents || awaitingBalance)) {
          balanceCents = amount;
          awaitingBalance = false;
          bankroll();
        }
        return;
      }
      if (command === adapter.bet && announced && integer(read(message, adapter.table)) === activeTable) {
        openBet = true;
        bankroll();
        return;
      }
      if (command !== adapter.join && command !== adapter.state) return;
      const table = integer(read(message, adapter.table));
      if (table === null || table < 1) return;
      lastMessageStamp = Date.now();
      lastMessageAt(lastMessageStamp, lastMessageStamp);
      hook.known = true;
      announce();
      if (command === adapter.join) {
        const minimumCents = cents(read(message, adapter.minimum));
        const maximumCents = cents(read(message, adapter.maximum));
        const chipCents = cents(read(message, adapter.chip));
        limits = minimumCents === null || maximumCents === null || chipCents === null ? null :
          {minimumCents, maximumCents, chipCents};
        hook.limits = limits;
        if (activeTable !== table) {
          activeTable = table;
          hook.activeTable = table;
          openBet = false;
          heartbeat();
        }
        return;
      }
      const round = text(read(message, adapter.round), 40);
      const code = status(read(message, adapter.status));
      if (round === null || code === null || (!tables.has(table) && tables.size >= MAX_TABLES)) return;
      const tableRoad = road(read(message, adapter.road));
      const content = {tableId: table, roundId: round, gameStatus: code,
        ...(tableRoad ? {roadStatus: 'valid', road: tableRoad} : {roadStatus: 'invalid'})};
      const label = text(read(message, adapter.label), 40);
      if (label !== null) content.tableLabel = label;
      const rawResult = read(message, adapter.result);
      if ((code === 107 || code === 110) && rawResult !== undefined && rawResult !== null) {
        const outcome = result(rawResult);
        if (outcome) content.result = outcome; else content.resultNeedsReview = true;
      }
      if (table === activeTable && openBet && (code === 107 || code === 110 || code === 102)) {
        // The round the bet was on has ended; the balance is settled once the server sends it.
        openBet = false;
        awaitingBalance = true;
      }
      tables.set(table, content);
      if (flushTimer === null) flushTimer = setTimeout(flush, FLUSH_MS);
    };

    const announce = () => {
      if (announced || stopped) return;
      announced = true;
      post(head('presence'));
      beatTimer = setInterval(heartbeat, HEARTBEAT_MS);
    };
    const leave = () => {
      if (announced && !stopped) post(head('leaving'));
    };
    const reader = {
      nonce,
      attach(socket) {
        if (stopped || listening.has(socket)) return;
        const listener = (event) => {
          try { hear(event.data); } catch (error) { /* never into the page's socket */ }
        };
        listening.set(socket, listener);
        socket.addEventListener('message', listener);
        socket.addEventListener('close', () => hook.sockets.delete(socket), {once: true});
      },
      stop() {
        stopped = true;
        for (const [socket, listener] of listening) {
          try { socket.removeEventListener('message', listener); } catch (error) { /* the socket is gone */ }
        }
        listening = new Map();
        try { if (flushTimer !== null) clearTimeout(flushTimer); } catch (error) { /* stopped is enough */ }
        try { if (beatTimer !== null) clearInterval(beatTimer); } catch (error) { /* stopped is enough */ }
        try { window.removeEventListener('pagehide', leave); } catch (error) { /* never into the caller */ }
        flushTimer = null;
        beatTimer = null;
        tables = new Map();
        if (hook.reader === reader) hook.reader = null;
      },
    };
    hook.reader = reader;
    for (const socket of hook.sockets) reader.attach(socket);
    window.addEventListener('pagehide', leave);
    // A reader replacing one that already heard the client speaks up at once, so the store does
    // not wait for the table's next message to see the new nonce.
    if (hook.known) {
      announce();
      heartbeat();
    }
    return true;
  } catch (error) {
    // Never into the page.
    return false;
  }
}

// In the main script: a refresh brings a new nonce, and the reader it finds running under the old
// one is replaced on the same sockets. Where no reader runs (a page the early script did not see
// from its start), nothing is installed: its sockets were made unheard.
if (typeof jixNonce === 'string') {
  try {
    const running = window[Symbol.for('jix.externalBaccarat.hook')];
    if (running && running.reader && running.reader.nonce !== jixNonce) installJixExternalBaccarat(jixNonce, null, false);
  } catch (error) {
    // Never into the page.
  }
}
