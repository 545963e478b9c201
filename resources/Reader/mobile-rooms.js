// The room reader. In an ATG slot game frame ("/egames/…?gn=<game>") whose client offers the room
// lobby, it walks the game's own room list and posts on "jix:mobile-rooms", in this order: the
// scan's state with its counters, the catalogue of room numbers in pages, the list's today figures
// in pages, then the detail of each room one at a time, paced so that the game's server sees no
// more than a player browsing the lobby. The session's pause, resume, retry and refresh commands
// reach it as window messages from its own frame.
{
  const ADAPTER = jixRoomAdapters.atg;

  // ---- Limits ---------------------------------------------------------------------------------
  const CHANNEL = 'jix:mobile-rooms';
  const COMMAND_CHANNEL = 'jix:room-scan-command';
  const PAGE_NAME = '__jixMobileRoomsV1';
  const PAGE_ROWS = jixMaxRoomPageEntries;  // the store takes at most this many numbers or rows per message
  const MAX_ROOMS = jixMaxRooms;            // nor more rooms per scan
  const MAX_PAGES = jixMaxRoomListPages;    // the list's pages read per scan
  const MAX_BYTES = jixRoomMessageBudget;   // under the store's cap on a message
  const MAX_AMOUNT = jixMaxRoomAmount;      // the largest today or month figure the store takes
  const MAX_FREE_GAP = jixMaxRoomFreeGap;
  const MAX_LABEL = jixMaxPeriodLabelChars;  // the longest month-period label the store takes
  const MAX_KEYS = jixMaxDiagnosticKeys;    // the names of at most this many fields in a diagnostic
  const MAX_FIELD_TYPES = jixMaxDiagnosticFieldTypes;
  // The largest status code (either sign), request arity and list length a diagnostic names.
  const MAX_STATUS_CODE = jixMaxDiagnosticStatusCode;
  const MAX_SENDER_ARITY = jixMaxDiagnosticSenderArity;
  const MAX_LIST_COUNT = jixMaxDiagnosticListCount;
  const LIST_PACE_MS = 400;        // between two list pages
  const DETAIL_PACE_MS = 300;      // between two room details
  const ANSWER_MS = 10000;         // a request unanswered for this long has timed out
  const COOLDOWN_MS = 30000;       // the wait after the server asked for fewer requests
  const FIND_MS = 1000;            // how often the reader looks for the lobby until it finds it
  const KEEPALIVE_MS = 2000;       // the store lets another frame take over after 4 s of silence
  const STATE_EVERY_MS = 1000;     // counters during the detail walk, at most once a second
  const {read, bodyBytes: bytes, randomID} = jixReaderKit;

  const KEY_PATTERN = new RegExp(`^[A-Za-z][A-Za-z0-9_]{0,${jixMaxDiagnosticKeyChars - 1}}$`);
  const ROOM_PATTERN = new RegExp(`^[0-9]{1,${jixRoomNumberDigits}}$`);
  const PRIVATE_KEY = /token|cookie|pass|auth|account|user|secret|session|balance|credit|wallet/i;
  const FIELDS = ['roomId', 'number', 'bet', 'win', 'today', 'todayBet', 'todayWin', 'hourBet', 'hourWin', 'dayBet',
    'dayWin', 'mgCounts'];

  const roomText = (value) => {
    const textValue = typeof value === 'number' && Number.isSafeInteger(value) ? `${value}` : value;
    return typeof textValue === 'string' && ROOM_PATTERN.test(textValue) ? `${textValue}` : null;
  };
  const amount = (value) => (typeof value === 'number' && Number.isFinite(value) && value >= 0 && value <= MAX_AMOUNT ?
    value + 0 : null);
  const totals = (bet, win) => (bet === null || win === null ? null : {bet, win});
  const count = (value, limit) => (typeof value === 'number' && Number.isSafeInteger(value) && value >= 0 &&
    value <= limit ? value + 0 : null);

  // Names of the game's fields, never their values: only names that look like field names and
  // say nothing about the player, at most MAX_KEYS.
  const keyNames = (object) => {
    if (!object || typeof object !== 'object') return undefined;
    let names = [];
    try { names = Object.keys(object); } catch (error) { return undefined; }
    return names.filter((name) => KEY_PATTERN.test(name) && !PRIVATE_KEY.test(name)).slice(0, MAX_KEYS);
  };
  const typeName = (value) => (value === undefined ? 'missing' : value === null ? 'null' :
    Array.isArray(value) ? 'array' : typeof value === 'number' || typeof value === 'string' ||
    typeof value === 'boolean' || typeof value === 'object' ? typeof value : 'missing');
  const fieldTypes = (object) => {
    const types = {};
    for (const field of FIELDS) {
      if (Object.keys(types).length >= MAX_FIELD_TYPES) break;
      if (object && typeof object === 'object' && field in object) types[field] = typeName(read(object, field));
    }
    return types;
  };

  // The game of this frame and its catalogue entry, as the slot reader finds it.
  const gameOfPage = () => {
    const page = new URL(location.href);
    const games = page.searchParams.getAll('gn');
    if (!page.pathname.startsWith('/egames/') || games.length !== 1) return null;
    const profiles = Array.isArray(jixSymbolProfiles) ? jixSymbolProfiles : [];
    const profile = profiles.find((entry) => entry && entry.game === games[0] && entry.provider === 'ATG');
    return profile && typeof profile.version === 'string' ? {game: `${profile.game}`, version: `${profile.version}`} :
      null;
  };

  // The reason a failed answer gives, in the store's words.
  const failureOf = (answer) => {
    if (answer === 'timeout') return 'timeout';
    if (answer === 'network') return 'network';
    if (!answer || typeof answer !== 'object') return 'invalid';
    const code = read(answer, ADAPTER.code);
    if (ADAPTER.rateCodes.includes(code)) return 'rate';
    if (ADAPTER.authCodes.includes(code)) return 'auth';
    if (ADAPTER.busyCodes.includes(code)) return 'busy';
    return 'response';
  };

  const install = (profile) => {
    try { window[PAGE_NAME]?.stop?.(); } catch (error) { /* the old reader goes anyway */ }
    const frameID = randomID(12);
    let stopped = false;
    let timers = new Set();
    let generation = 0;            // a refresh or stop makes the walk in progress end at its next step
    let scan = null;
    let paused = false;
    let lastPostAt = 0;
    let lastStateAt = 0;
    let diagnosed = '';

    // A timeout the reader owns; the function returned cancels it.
    const later = (action, ms) => {
      if (stopped) return () => {};
      const timer = setTimeout(() => {
        timers.delete(timer);
        if (stopped) return;
        try { action(); } catch (error) { /* read again at the next step */ }
      }, ms);
      timers.add(timer);
      return () => {
        timers.delete(timer);
        clearTimeout(timer);
      };
    };
    const post = (fields) => {
      if (stopped) return;
      const body = {channel: CHANNEL, nonce: jixNonce, frameID, game: profile.game, version: profile.version,
        ...fields, checkedAt: Date.now()};
      if (bytes(body) > MAX_BYTES) return;
      lastPostAt = body.checkedAt;
      window.webkit.messageHandlers.jixReader.postMessage(body);
    };
    const diagnose = (diagnostic) => {
      const key = JSON.stringify(diagnostic);
      if (key === diagnosed) return;
      diagnosed = key;
      post({kind: 'reader-diagnostic', diagnostic});
    };
    // The numbers in list order, today's figures by number, the rooms whose detail failed, the
    // position of the detail walk and how many details arrived.
    const newScan = (state, reason) => ({id: `${randomID(8)}-${Date.now()}`, numbers: [], today: new Map(),
      failed: new Set(), index: 0, readCount: 0, catalogued: 0, state, reason});
    const postState = () => {
      if (!scan) return;
      const body = {kind: 'room-scan', id: scan.id, state: scan.state, total: scan.numbers.length, read: scan.readCount,
        failed: scan.failed.size, catalogued: scan.catalogued, catalogueComplete: scan.catalogued === scan.numbers.length};
      post(scan.reason ? {...body, reason: scan.reason} : body);
      lastStateAt = lastPostAt;
    };

    // One request through the game's own sender; resolves to the answer, 'timeout' or 'network'.
    const ask = (method, params) => new Promise((resolve) => {
      let settled = false;
      let cancel = () => {};
      const finish = (value) => {
        if (settled) return;
        settled = true;
        cancel();
        resolve(value);
      };
      cancel = later(() => finish('timeout'), ANSWER_MS);
      try {
        const lobby = read(read(window, ADAPTER.client), ADAPTER.lobby);
        const sender = read(lobby, ADAPTER.sender);
        Promise.resolve(sender.call(lobby, method, params)).then(finish, () => finish('network'));
      } catch (error) {
        finish('network');
      }
    });
    const dataOf = (answer) => (answer && typeof answer === 'object' && read(answer, ADAPTER.code) === ADAPTER.okCode ?
      read(answer, ADAPTER.data) : null);

    const fail = (reason) => {
      if (!scan) return;
      scan.state = reason === 'rate' ? 'cooldown' : 'error';
      scan.reason = reason;
      postState();
      if (reason === 'rate') {
        const mine = generation;
        later(() => { if (mine === generation) start(); }, COOLDOWN_MS);
      }
    };

    // Reads every page of the list, then posts the catalogue and the today figures, then walks
    // the rooms one by one.
    const start = async () => {
      const mine = ++generation;
      paused = false;
      scan = newScan('catalogue', null);
      postState();
      let pages = 1;
      for (let page = 1; page <= pages && page <= MAX_PAGES; page += 1) {
        const answer = await ask(ADAPTER.listMethod, {[ADAPTER.pageParam]: page, [ADAPTER.pageSizeParam]: PAGE_ROWS});
        if (mine !== generation) return;
        const data = dataOf(answer);
        const list = read(data, ADAPTER.list);
        if (page === 1) {
          diagnose({stage: data ? 'response' : 'failure', method: ADAPTER.listMethod,
            ...(answer && typeof answer === 'object' && Number.isSafeInteger(read(answer, ADAPTER.code)) &&
              Math.abs(read(answer, ADAPTER.code)) <= MAX_STATUS_CODE ? {statusCode: read(answer, ADAPTER.code)} : {}),
            ...(keyNames(answer) ? {responseKeys: keyNames(answer)} : {}),
            ...(keyNames(data) ? {dataKeys: keyNames(data)} : {}),
            ...(Array.isArray(list) ? {listCount: Math.min(list.length, MAX_LIST_COUNT)} : {}),
            ...(Array.isArray(list) && list.length > 0 && keyNames(list[0]) ?
              {rowKeys: keyNames(list[0]), fieldTypes: fieldTypes(list[0])} : {}),
            ...(data ? {} : {error: failureOf(answer) === 'response' ? 'invalid' : failureOf(answer)})});
        }
        if (!data || !Array.isArray(list)) { fail(failureOf(data ? null : answer)); return; }
        pages = count(read(data, ADAPTER.pages), MAX_PAGES) ?? 1;
        for (const row of list) {
          const number = roomText(read(row, ADAPTER.roomId));
          if (number === null || scan.today.has(number) || scan.numbers.length >= MAX_ROOMS) continue;
          scan.numbers.push(number);
          scan.today.set(number, totals(amount(read(row, ADAPTER.todayBet)), amount(read(row, ADAPTER.todayWin))));
        }
        if (page < pages) await new Promise((resume) => later(resume, LIST_PACE_MS));
        if (mine !== generation) return;
      }
      if (scan.numbers.length === 0) { fail('response'); return; }
      postState();
      const total = scan.numbers.length;
      for (let offset = 0; offset < total; offset += PAGE_ROWS) {
        const numbers = scan.numbers.slice(offset, offset + PAGE_ROWS);
        post({kind: 'room-catalogue', id: scan.id, total, offset, numbers, done: offset + numbers.length === total});
        scan.catalogued = offset + numbers.length;
      }
      const rows = scan.numbers.filter((number) => scan.today.get(number))
        .map((number) => ({number, today: scan.today.get(number)}));
      for (let offset = 0; offset < rows.length; offset += PAGE_ROWS) {
        post({kind: 'rooms', total, rows: rows.slice(offset, offset + PAGE_ROWS)});
      }
      scan.state = 'scanning';
      postState();
      walk(mine);
    };

    // The detail of the next room, then the next after a pause, until all are read.
    const walk = async (mine) => {
      while (scan && scan.index < scan.numbers.length) {
        if (paused || mine !== generation) return;
        const number = scan.numbers[scan.index];
        const answer = await ask(ADAPTER.detailMethod, {[ADAPTER.roomParam]: Number(number)});
        if (mine !== generation || stopped) return;
        const data = dataOf(answer);
        const detail = data ? roomDetail(number, data) : null;
        if (!data && failureOf(answer) === 'rate') { fail('rate'); return; }
        if (!data && failureOf(answer) === 'auth') { fail('auth'); return; }
        if (detail) {
          scan.failed.delete(number);
          scan.readCount += 1;
          post(detail);
        } else {
          scan.failed.add(number);
        }
        scan.index += 1;
        if (Date.now() - lastStateAt >= STATE_EVERY_MS) postState();
        await new Promise((resume) => later(resume, DETAIL_PACE_MS));
      }
      if (!scan || mine !== generation) return;
      scan.state = scan.failed.size === 0 ? 'complete' : 'partial';
      scan.reason = scan.failed.size === 0 ? null : 'response';
      postState();
    };

    // A room's detail message, or nothing when the answer is not this room's or its figures are
    // not amounts.
    const roomDetail = (number, data) => {
      if (roomText(read(data, ADAPTER.roomId)) !== number) return null;
      const today = totals(amount(read(data, ADAPTER.todayBet)), amount(read(data, ADAPTER.todayWin)));
      const month = totals(amount(read(data, ADAPTER.windowBet)), amount(read(data, ADAPTER.windowWin)));
      if (!today || !month) return null;
      const body = {kind: 'room-detail', number, today, month, scanId: scan.id, source: 'authenticated-room-status'};
      const gap = count(read(data, ADAPTER.freeGap), MAX_FREE_GAP);
      const label = read(data, ADAPTER.windowLabel);
      const withGap = gap === null ? body : {...body, freeGap: gap};
      if (typeof label !== 'string' || label.length === 0 || label.length > MAX_LABEL) return withGap;
      const days = /([0-9]{1,3})\s*(?:天|日|days?)/i.exec(label);
      const period = days ? {kind: 'rolling-days', days: Number(days[1])} :
        /月|month/i.test(label) ? {kind: 'calendar-month'} : null;
      return period ? {...withGap, monthPeriod: {...period, label: `${label}`, source: 'visible-provider-label'}} :
        withGap;
    };

    // Commands come from the session as messages this frame posts to itself.
    const onCommand = (event) => {
      try {
        if (stopped || event.source !== window || event.origin !== location.origin) return;
        const command = event.data;
        if (!command || typeof command !== 'object' || read(command, 'channel') !== COMMAND_CHANNEL) return;
        if (read(command, 'nonce') !== jixNonce || read(command, 'frameID') !== frameID ||
            read(command, 'game') !== profile.game) return;
        const action = read(command, 'action');
        if (action === 'refresh') {
          start();
        } else if (action === 'pause' && scan && scan.state === 'scanning') {
          paused = true;
          scan.state = 'paused';
          scan.reason = 'manual';
          postState();
        } else if (action === 'resume' && scan && scan.state === 'paused') {
          paused = false;
          scan.state = 'scanning';
          scan.reason = null;
          postState();
          walk(generation);
        } else if (action === 'retry' && scan && (scan.state === 'partial' || scan.state === 'error' ||
                   scan.state === 'cooldown')) {
          if (scan.state !== 'partial' || scan.catalogued !== scan.numbers.length) { start(); return; }
          // Only the rooms whose detail failed are read again.
          scan.numbers = [...scan.numbers.filter((number) => !scan.failed.has(number)), ...scan.failed];
          scan.index = scan.numbers.length - scan.failed.size;
          scan.state = 'scanning';
          scan.reason = null;
          postState();
          walk(++generation);
        }
      } catch (error) {
        // Never into the page.
      }
    };

    // Looks for the lobby until it is there, then scans; afterwards keeps the store's ownership
    // with the scan's state every few seconds.
    const look = () => {
      const client = read(window, ADAPTER.client);
      const sender = read(read(client, ADAPTER.lobby), ADAPTER.sender);
      if (!scan) {
        if (!client || typeof sender !== 'function') {
          later(look, FIND_MS);
          return;
        }
        if (read(client, ADAPTER.version) !== profile.version) {
          scan = newScan('unsupported', 'version');
          postState();
        } else {
          diagnose({stage: 'ready', senderArity: Math.min(Math.max(sender.length, 0), MAX_SENDER_ARITY)});
          start();
        }
      } else if (Date.now() - lastPostAt >= KEEPALIVE_MS) {
        postState();
      }
      later(look, KEEPALIVE_MS);
    };

    const reader = {
      stop() {
        stopped = true;
        generation += 1;
        for (const timer of timers) {
          try { clearTimeout(timer); } catch (error) { /* the stopped flag keeps it from acting */ }
        }
        timers = new Set();
        try { window.removeEventListener('message', onCommand); } catch (error) { /* nothing more to end */ }
        if (window[PAGE_NAME] === reader) delete window[PAGE_NAME];
      },
    };
    window[PAGE_NAME] = reader;
    window.addEventListener('message', onCommand);
    look();
  };

  try {
    const profile = gameOfPage();
    if (profile) {
      install(profile);
    } else {
      // Elsewhere the page object is there for the session's stop scripts, and nothing runs.
      try { window[PAGE_NAME]?.stop?.(); } catch (error) { /* the old reader goes anyway */ }
      const idle = {stop() { if (window[PAGE_NAME] === idle) delete window[PAGE_NAME]; }};
      window[PAGE_NAME] = idle;
    }
  } catch (error) {
    // Never into the page.
  }
}
