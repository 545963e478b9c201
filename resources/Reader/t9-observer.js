// The T9 legacy client's observer. In a frame of the legacy table client (the "VideoBaccarat"
// pages) it finds the client's connection handler and reads its tables; it keeps a short record of
// what the open table held at each reading, so that it can later prove that the table stayed idle
// through an outage. Its page object hands the session's T9 page scripts the handler and that
// proof, for the reader's nonce only. The posting half is t9-webkit-bridge, which samples it.
const jixT9Legacy = (() => {
  // ---- Reading adapter: everything the observer knows about the legacy client -----------------
  // Correct these entries, and nothing below them, when the client changes its names.
  const ADAPTER = {
    // The pages of the client.
    pages: ['/VideoBaccarat/index.html', '/VideoBaccarat/index_Mobile.html', '//VideoBaccarat/index_Mobile.html'],
    // Where the client keeps its connection handler: window[handlerOwner][handlerField].
    handlerOwner: 'GameNetHandler',
    handlerField: 'Ins',
    // The handler's connection flags and the seconds since the client's last server message.
    connected: 'IsConnected',
    inTable: 'IsInTable',
    messageGap: 'LastMessageGap',
    // The handler's game data: the game type shown, the table shown, whether the room screen is
    // up, the pending bet receipt of a table, the game's data by name, and the client's last
    // error code (0 when none).
    appData: 'AppData',
    gameType: 'CurGameType',
    tableShown: 'CurTableID',
    roomScreen: 'IsOnRoomUI',
    betReceipt: 'GetBetSN',
    gameData: 'GetGameData',
    errorCode: 'LastErrorCode',
    // The player's balance (an observable, in currency units) and the value of the smallest chip
    // the client offers, in currency units.
    balance: 'Balance',
    chipUnit: 'ChipUnit',
    // The game type of baccarat, from the client's own enumeration.
    gameTypes: 'GameType',
    baccarat: 'Baccarat',
    // The baccarat tables: a dictionary with `Keys` and `GetValueByKey(key)`.
    tables: 'Tables',
    // Fields of one table; observable values answer `GetValue()`.
    table: {id: 'TableID', round: 'RoundID', status: 'CurState', name: 'TableName', road: 'RoadData',
      result: 'ResultData', minimum: 'MinBet', maximum: 'MaxBet'},
    // The six bet stores of a table: placed bets and chips not yet confirmed.
    betStores: ['GeneralSelfBetData', 'EventSelfBetData', 'RoomSelfBetData', 'GeneralTempBetData',
      'EventTempBetData', 'RoomTempBetData'],
    betTotal: 'GetTableTotalBetMoney',
    // Fields of a result: card codes in dealing order ("S9", "H13"), points and the winner.
    result: {playerCards: 'PlayerCards', bankerCards: 'BankerCards', playerPoints: 'PlayerPoint',
      bankerPoints: 'BankerPoint', winner: 'Winner'},
    // The client's road and winner letters and the table store's names for them.
    tokens: {B: 'banker', P: 'player', T: 'tie'},
  };
  const MAX_SAMPLES = 240;            // two minutes of readings at the bridge's pace
  const MAX_TABLES = jixMaxTables;    // the most tables the store keeps
  const MAX_ROAD = jixMaxRoadTokens;  // the store's longest road
  const {read, integer, roundText} = jixReaderKit;

  const call = (object, name, ...args) => {
    try {
      const method = read(object, name);
      return typeof method === 'function' ? method.apply(object, args) : undefined;
    } catch (error) {
      return undefined;
    }
  };
  const valueOf = (observable) => call(observable, 'GetValue');
  const text = (value, most) => (typeof value === 'string' && value.length > 0 && value.length <= most ? `${value}` :
    null);

  const onClientPage = () => ADAPTER.pages.includes(location.pathname);
  const handlerOf = () => read(read(window, ADAPTER.handlerOwner), ADAPTER.handlerField);
  const appDataOf = (handler) => read(handler, ADAPTER.appData);
  const baccaratType = () => integer(read(read(window, ADAPTER.gameTypes), ADAPTER.baccarat));

  // The client's baccarat tables as [key, table] pairs, or nothing when the data is missing.
  const tablesOf = (appData) => {
    const tables = read(call(appData, ADAPTER.gameData, 'Baccarat'), ADAPTER.tables);
    const keys = read(tables, 'Keys');
    if (!Array.isArray(keys) || keys.length === 0) return null;
    return keys.slice(0, MAX_TABLES).map((key) => [key, call(tables, 'GetValueByKey', key)]);
  };
  // The table's bet stores' total, or nothing when one cannot be read.
  const betsOn = (table) => {
    let total = 0;
    for (const name of ADAPTER.betStores) {
      const amount = call(read(table, name), ADAPTER.betTotal);
      if (typeof amount !== 'number' || !Number.isFinite(amount)) return null;
      total += Math.abs(amount);
    }
    return total;
  };
  const road = (table) => {
    const entries = valueOf(read(table, ADAPTER.table.road));
    if (entries === undefined || entries === null) return {roadStatus: 'missing'};
    if (!Array.isArray(entries)) return {roadStatus: 'invalid'};
    const tokens = entries.slice(-MAX_ROAD).map((entry) => ADAPTER.tokens[`${entry}`] ?? null);
    return tokens.includes(null) ? {roadStatus: 'invalid'} : {roadStatus: 'valid', road: tokens};
  };
  const cards = (value) => (Array.isArray(value) && value.length >= 2 && value.length <= 3 &&
    value.every((card) => typeof card === 'string' && /^[SHCD][0-9]{1,2}$/.test(card)) ? value.map((c) => `${c}`) :
    null);
  const result = (table) => {
    const raw = valueOf(read(table, ADAPTER.table.result));
    if (raw === undefined || raw === null) return null;
    const names = ADAPTER.result;
    const playerCards = cards(read(raw, names.playerCards));
    const bankerCards = cards(read(raw, names.bankerCards));
    const playerPoints = integer(read(raw, names.playerPoints));
    const bankerPoints = integer(read(raw, names.bankerPoints));
    const winner = ADAPTER.tokens[`${read(raw, names.winner)}`];
    if (!playerCards || !bankerCards || playerPoints === null || bankerPoints === null || !winner) return {review: true};
    return {result: {playerCards, bankerCards, playerPoints, bankerPoints, winner}};
  };

  const cents = (value) => (typeof value === 'number' && Number.isFinite(value) && value >= 0 && value <= 9999999999 ?
    Math.round(value * 100) : null);
  // The balance at the shown table, when every figure can be read: settled while the table holds
  // no pending receipt and no bet or chip of the player.
  const bankroll = (appData, shown, table) => {
    const balanceCents = cents(valueOf(read(appData, ADAPTER.balance)));
    const minimumCents = cents(read(table, ADAPTER.table.minimum));
    const maximumCents = cents(read(table, ADAPTER.table.maximum));
    const chipCents = cents(read(appData, ADAPTER.chipUnit));
    if (balanceCents === null || minimumCents === null || maximumCents === null || chipCents === null) return null;
    const bets = betsOn(table);
    const receipt = call(appData, ADAPTER.betReceipt, shown);
    return {tableID: shown, balanceCents, minimumCents, maximumCents, chipCents,
      settled: bets === 0 && receipt === null, provider: 'T9'};
  };

  // One reading of the client: the connection and every table's content, or nothing.
  const reading = () => {
    const handler = handlerOf();
    if (!handler || typeof handler !== 'object') return null;
    const appData = appDataOf(handler);
    const shown = integer(read(appData, ADAPTER.tableShown));
    const gap = read(handler, ADAPTER.messageGap);
    const tables = [];
    let wallet = null;
    for (const [, table] of tablesOf(appData) ?? []) {
      const tableId = integer(read(table, ADAPTER.table.id));
      if (tableId !== null && tableId === shown) wallet = bankroll(appData, shown, table);
      const roundId = roundText(valueOf(read(table, ADAPTER.table.round)));
      const gameStatus = integer(valueOf(read(table, ADAPTER.table.status)));
      if (tableId === null || tableId < 1 || roundId === null || gameStatus === null) continue;
      const content = {tableId, roundId, gameStatus, ...road(table)};
      const label = text(read(table, ADAPTER.table.name), 40);
      if (label !== null) content.tableLabel = label;
      if (tableId === shown && (gameStatus === 107 || gameStatus === 110)) {
        const outcome = result(table);
        if (outcome && outcome.result) content.result = outcome.result;
        if (outcome && outcome.review) content.resultNeedsReview = true;
      }
      tables.push(content);
    }
    return {handler, connected: read(handler, ADAPTER.connected) === true,
      gapMs: typeof gap === 'number' && Number.isFinite(gap) && gap >= 0 ? Math.round(gap * 1000) : null,
      shown: shown !== null && shown >= 1 ? shown : null, tables, wallet};
  };

  // What the open table held at one moment, for the idle proof.
  const sample = () => {
    const handler = handlerOf();
    const appData = appDataOf(handler);
    const table = integer(read(appData, ADAPTER.tableShown));
    const entry = tablesOf(appData)?.find(([, row]) => integer(read(row, ADAPTER.table.id)) === table)?.[1];
    const receipt = call(appData, ADAPTER.betReceipt, table);
    const error = read(appData, ADAPTER.errorCode);
    const bets = entry ? betsOn(entry) : null;
    return {at: Date.now(), handler, table, model: entry !== undefined && entry !== null,
      pending: receipt === undefined ? null : receipt !== null, chips: bets === null ? null : bets > 0,
      error: typeof error === 'number' ? error !== 0 : null};
  };

  // Installs the page object for `nonce`; the bridge calls `record()` at each of its readings.
  const install = (nonce) => {
    let samples = [];
    const observer = {
      qaHandler(candidate) {
        if (candidate !== nonce || !onClientPage()) return null;
        const handler = handlerOf();
        return handler && typeof handler === 'object' ? handler : null;
      },
      qaVisibleTable(candidate, handler) {
        if (candidate !== nonce || handler !== handlerOf() || document.visibilityState !== 'visible') return null;
        const appData = appDataOf(handler);
        if (valueOf(read(appData, ADAPTER.roomScreen)) !== false) return null;
        if (integer(read(appData, ADAPTER.gameType)) !== baccaratType()) return null;
        return integer(read(appData, ADAPTER.tableShown));
      },
      qaIdleProof(candidate, handler, current, observedAt) {
        return observer.qaIdleReason(candidate, handler, current, observedAt) === null;
      },
      // Why the table cannot be proved idle since `observedAt`, or null when it can: the last
      // reading at or before the outage showed the table readable, without a pending receipt, chips
      // or an error, and every reading since showed no receipt and no error.
      qaIdleReason(candidate, handler, current, observedAt) {
        if (!jixT9IdleRecovery) return 'state';
        if (!Number.isSafeInteger(current) || current < 1) return 'no-input';
        if (candidate !== nonce || handler !== handlerOf()) return 'context';
        if (!Number.isSafeInteger(observedAt) || observedAt <= 0 || observedAt > Date.now()) return 'time';
        const before = samples.filter((entry) => entry.at <= observedAt);
        const initial = before[before.length - 1];
        if (!initial) return 'no-initial';
        if (initial.handler !== handler || initial.table !== current) return 'identity';
        if (!initial.model) return 'no-model';
        if (initial.pending === null) return 'no-pending';
        if (initial.chips === null) return 'no-chips';
        if (initial.error === null) return 'no-error';
        if (initial.pending) return 'pending';
        if (initial.error) return 'error';
        if (initial.chips) return 'state';
        const since = samples.filter((entry) => entry.at > observedAt);
        if (since.length === 0) return 'no-state';
        for (const entry of since) {
          if (entry.handler !== handler || (entry.table !== null && entry.table !== current)) return 'identity';
          if (entry.pending !== false) return entry.pending === null ? 'no-pending' : 'pending';
          if (entry.error) return 'error';
          if (entry.chips) return 'state';
        }
        return null;
      },
      record() {
        samples = [...samples.slice(-(MAX_SAMPLES - 1)), sample()];
      },
      // The client's page is going: the handler it held is not this page's any more.
      forget() {
        samples = [];
      },
    };
    window.__gameCompanionT9ObserverV1 = observer;
    return observer;
  };

  return Object.freeze({onClientPage, reading, install});
})();
