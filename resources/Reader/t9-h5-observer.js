// The T9 H5 client's table reader. In the main frame of the T9 root page it reads the H5 client's
// own table store and posts, on "jix:mobile-baccarat" with `h5` true, its presence, a heartbeat of
// the client's connection and one "table" event whenever a table's round, status, road or result
// changes. It runs only where the wrapper let it (a supported game origin) and only in the main
// frame, where the table store takes H5 events from.
{
  // ---- Reading adapter: everything this reader knows about the H5 client -------------------------
  // Correct these entries, and nothing below them, when the client changes its names.
  const T9_H5_ADAPTER = {
    // The global name under which the H5 client keeps its store.
    client: 'h5Client',
    // The client's connection record and, in it, the online flag and the time (ms since 1970) of
    // the last message the client received from its server.
    connection: 'connection',
    online: 'online',
    lastMessageAt: 'lastMessageAt',
    // The room the client has open, and in it the number of the table shown.
    room: 'room',
    openTable: 'tableId',
    // The client's tables, an object keyed by table number.
    tables: 'tables',
    // Fields of one table: number, round identifier, status code (the client uses the table
    // store's codes), display name, road (oldest first) and the result of the current round.
    table: {id: 'tableId', round: 'roundId', status: 'status', name: 'name', road: 'road', result: 'result'},
    // Fields of a result: the card codes of each side in dealing order, the points and the winner.
    result: {playerCards: 'player', bankerCards: 'banker', playerPoints: 'playerPoint', bankerPoints: 'bankerPoint',
      winner: 'winner'},
    // The client's road and winner tokens and the names the table store uses for them.
    tokens: {B: 'banker', P: 'player', T: 'tie'},
  };

  // ---- Limits ---------------------------------------------------------------------------------
  const MAX_ROAD = jixMaxRoadTokens;  // the store's longest road
  const MAX_TABLES = jixMaxTables;    // the most tables the store keeps
  const MAX_EVENTS_PER_TICK = 8;      // the rest wait for the next tick, so the frame's budget is never spent
  const TICK_MS = 500;                // how often the client's store is read
  const HEARTBEAT_MS = 2000;          // the store counts a source silent after 6 s
  const PAGE_NAME = '__jixT9H5ObserverV1';
  const MESSAGE_CLOCK_NAME = '__jixT9H5MessageClockV1';  // outlives the reader: see messageClock
  const {read, randomID, integer, roundText} = jixReaderKit;

  const text = (value, most) => (typeof value === 'string' && value.length > 0 && value.length <= most ? `${value}` : null);
  const token = (value) => (typeof value === 'string' ? T9_H5_ADAPTER.tokens[value] ?? null : null);

  // The road as tokens, the newest `MAX_ROAD` only; nothing when one entry is not a token.
  const readRoad = (source) => {
    const length = integer(read(source, 'length'));
    if (length === null || length < 0) return null;
    let road = [];
    for (let index = Math.max(0, length - MAX_ROAD); index < length; index++) {
      const entry = token(read(source, index));
      if (entry === null) return null;
      road = [...road, entry];
    }
    return road;
  };
  const readCards = (source) => {
    const length = integer(read(source, 'length'));
    if (length === null || length < 2 || length > 3) return null;
    let cards = [];
    for (let index = 0; index < length; index++) {
      const card = text(read(source, index), 4);
      if (card === null) return null;
      cards = [...cards, card];
    }
    return cards;
  };
  const readResult = (source) => {
    const names = T9_H5_ADAPTER.result;
    const playerCards = readCards(read(source, names.playerCards));
    const bankerCards = readCards(read(source, names.bankerCards));
    const playerPoints = integer(read(source, names.playerPoints));
    const bankerPoints = integer(read(source, names.bankerPoints));
    const winner = token(read(source, names.winner));
    if (!playerCards || !bankerCards || playerPoints === null || bankerPoints === null || !winner) return null;
    return {playerCards, bankerCards, playerPoints, bankerPoints, winner};
  };

  // The content of one table's event, or nothing when the table cannot be read.
  const readTable = (source, openTable) => {
    const names = T9_H5_ADAPTER.table;
    const tableId = integer(read(source, names.id));
    const roundId = roundText(read(source, names.round));
    const gameStatus = integer(read(source, names.status));
    const road = readRoad(read(source, names.road));
    if (tableId === null || tableId < 1 || roundId === null || gameStatus === null || road === null) return null;
    const content = {tableId, roundId, gameStatus, road};
    const label = text(read(source, names.name), 40);
    const withLabel = label === null ? content : {...content, tableLabel: label};
    // The store takes a result only for the table the client shows.
    const rawResult = read(source, names.result);
    if (tableId !== openTable || rawResult === undefined || rawResult === null) return withLabel;
    const result = readResult(rawResult);
    return result ? {...withLabel, result} : {...withLabel, resultNeedsReview: true};
  };

  // The page object is made in every frame, so the session's stop scripts find it everywhere; it
  // reads only in the main frame of the root page.
  const install = (reading) => {
    const frameID = `h5-${randomID(12)}`;
    // The heartbeat's pace is kept on the monotonic clock: on the wall clock a set-back would
    // hold the next heartbeat back for as long as the step.
    let lastHeartbeat = -Infinity;
    let lastOpenTable = null;
    let announced = false;
    const events = jixLiveBaccaratEvents.sender(jixNonce, frameID, 'T9', true);
    const {post, head} = events;
    const lastMessageAt = jixLiveBaccaratEvents.messageClock(MESSAGE_CLOCK_NAME);

    const tick = () => {
      try {
        const client = read(window, T9_H5_ADAPTER.client);
        if (!client || typeof client !== 'object') return;
        const connection = read(client, T9_H5_ADAPTER.connection);
        const online = read(connection, T9_H5_ADAPTER.online) === true;
        const openTable = integer(read(read(client, T9_H5_ADAPTER.room), T9_H5_ADAPTER.openTable));
        if (!announced) {
          announced = true;
          post(head('presence'));
        }
        const now = performance.now();
        if (now - lastHeartbeat >= HEARTBEAT_MS || openTable !== lastOpenTable) {
          lastHeartbeat = now;
          lastOpenTable = openTable;
          const last = integer(read(connection, T9_H5_ADAPTER.lastMessageAt));
          const envelope = head('heartbeat');
          const beat = {...envelope, hooked: true, online, lastMessageAt: lastMessageAt(last, envelope.checkedAt)};
          post(openTable !== null && openTable >= 1 ? {...beat, activeTableId: openTable} : beat);
        }
        const tables = read(client, T9_H5_ADAPTER.tables);
        if (!tables || typeof tables !== 'object') return;
        let keys = [];
        try { keys = Object.keys(tables).slice(0, MAX_TABLES); } catch (error) { return; }
        // Each table is read only while the tick may still post.
        events.postTables(keys, (key) => readTable(read(tables, key), openTable),
          openTable !== null && openTable >= 1 ? openTable : null, MAX_EVENTS_PER_TICK);
      } catch (error) {
        // A page that changed under the reader is read again at the next tick.
      }
    };
    const leave = () => {
      if (announced) post(head('leaving'));
    };

    jixReaderKit.startReader(PAGE_NAME, {reading, tickMs: TICK_MS, tick, onPageHide: leave});
  };

  try {
    install(window.top === window && location.pathname === '/');
  } catch (error) {
    // Never into the page.
  }
}
