function tryJixT9LegacyQARecovery(nonce, expectedCurrent, allowReload = false, expiresAt, observedAt = 0, desktopFix = false) {
  const LEGACY_ORIGIN = 'https://' + @T9_HOST@;
  const TABLE_PATHS = ['/VideoBaccarat/index.html', '/VideoBaccarat/index_Mobile.html', '//VideoBaccarat/index_Mobile.html'];
  const CLIENT_VERSION = '3.10392915';
  const NONCE = /^[a-f0-9]{48}$/;
  const MAX_AHEAD_MS = 10000;
  const MIN_MESSAGE_GAP = 12;
  const MIN_OUTAGE_MS = 30000;
  const THROTTLE_MS = 30000;
  const MIN_TABLES = 2;
  const MAX_TABLES = 1000;
  const REASON_TEXT = 'JIX reconnect';
  const BET_STORES = ['GeneralSelfBetData', 'EventSelfBetData', 'RoomSelfBetData', 'GeneralTempBetData',
    'EventTempBetData', 'RoomTempBetData'];
  const IDLE_REASONS = ['no-initial', 'no-input', 'no-state', 'no-model', 'no-pending', 'no-chips', 'no-error',
    'context', 'identity', 'time', 'state', 'pending', 'error'];

  const now = Date.now();
  const blocked = (reason, diagnostic) => diagnostic === undefined ? {state: 'blocked', reason: reason} :
      {state: 'blocked', reason: reason, diagnostic: diagnostic};
  const isTableID = (value) => Number.isSafeInteger(value) && value >= 1;

  function supported() {
    try {
      return location.origin === LEGACY_ORIGIN && TABLE_PATHS.includes(location.pathname) && !!window.AppMain &&
          window.AppMain.CLIENT_VERSION === CLIENT_VERSION;
    } catch (error) {
      return false;
    }
  }

  function tableStore(appData) {
    const game = appData.GetGameData('Baccarat');
    return game ? game.Tables : undefined;
  }

  function tablesAbsent(tables) {
    if (!tables) return true;
    const keys = tables.Keys;
    return Array.isArray(keys) && keys.length === 0;
  }

  // The table data checks: nothing when every table is known, idle and free of pending receipts;
  // otherwise {kind, diagnostic} where kind is 'tables', 'pending' or 'chips'.
  function checkTables(appData, tables) {
    const absent = tablesAbsent(tables);
    const keys = tables ? tables.Keys : undefined;
    if (absent || !Array.isArray(keys) || keys.length < MIN_TABLES || keys.length > MAX_TABLES ||
        typeof tables.GetValueByKey !== 'function') {
      return {kind: 'tables', diagnostic: absent ? 'tables-missing' : 'tables-shape'};
    }
    const seen = new Set();
    for (const key of keys) {
      if (!isTableID(key) || seen.has(key)) return {kind: 'tables', diagnostic: 'tables-id'};
      seen.add(key);
    }
    if (!seen.has(expectedCurrent)) return {kind: 'tables', diagnostic: 'tables-id'};
    for (const key of keys) {
      const table = tables.GetValueByKey(key);
      if (!table || table.TableID !== key) return {kind: 'tables', diagnostic: 'tables-id'};
      if (appData.GetBetSN(key) !== null) return {kind: 'pending'};
      for (const store of BET_STORES) {
        if (!table[store] || table[store].GetTableTotalBetMoney() !== 0) return {kind: 'chips'};
      }
    }
    return null;
  }

  function buildTrace(handler) {
    try {
      const config = window.AppConfig;
      const mobile = config ? config.IsMobilePlatform : undefined;
      let state = 'unknown';
      let data = 'unknown';
      const targets = window.SendTool.Ins.NotifyListTargetsDic.GetValueByKey('ReloadToCurState');
      const callers = targets ? targets.Callers : undefined;
      if (Array.isArray(callers) && callers.length === 1 && callers[0]) {
        const caller = callers[0];
        const gameState = caller.StateHelper ? caller.StateHelper.CurGameState : undefined;
        const types = window.GameType || {};
        state = gameState === types.Baccarat ? 'baccarat' : gameState === types.Lobby ? 'lobby' : 'other';
        data = caller.AppData === handler.AppData ? 'same' : 'different';
      }
      return {
        platform: mobile === true ? 'mobile' : mobile === false ? 'desktop' : 'unknown',
        state: state,
        data: data,
        frame: window.top === window ? 'top' : 'child',
        unload: typeof window.onbeforeunload === 'function' ? 'present' : 'absent',
        reload: typeof window.ReloadPage === 'function' ? 'present' : 'absent',
      };
    } catch (error) {
      return {platform: 'unknown', state: 'unknown', data: 'unknown', frame: 'unknown', unload: 'unknown',
        reload: 'unknown'};
    }
  }

  // The desktop shell keeps a list of entered tables and forgets a table only in an unload
  // callback that a reload of this frame never runs; without help the reloaded client would see
  // its own table as already entered. Returns a function that disarms, or nothing.
  function armDesktopCleanup(handler, appData, reload, observer, idleProofUsed) {
    let shell;
    try {
      shell = window.parent;
      if (!shell || shell === window || shell !== window.top || shell.location.origin !== location.origin) return null;
      if (typeof shell.GetGameWindowCount !== 'function' || typeof shell.GetEnteredTableIDList !== 'function' ||
          typeof shell.RemoveTableID !== 'function') {
        return null;
      }
      if (observer.qaHandler(nonce) !== handler) return null;
    } catch (error) {
      return null;
    }
    const baccarat = window.GameType.Baccarat;
    let timer = null;

    function stillSafe(event) {
      if (event.persisted === true || Date.now() >= expiresAt) return false;
      if (location.origin !== LEGACY_ORIGIN || window.RecoveryReload !== reload) return false;
      if (reload.IsReloadInFlight !== true || reload.NavigationStarted !== true) return false;
      const currentObserver = window.__gameCompanionT9ObserverV1;
      if (!currentObserver || currentObserver.qaHandler(nonce) !== handler || handler.AppData !== appData) return false;
      if (handler.IsConnected !== false) return false;
      if (window.GameType.Baccarat !== baccarat || appData.CurGameType !== baccarat) return false;
      if (appData.CurTableID !== expectedCurrent) return false;
      if (appData.IsOnRoomUI.GetValue() !== false) return false;
      if (!window.AutoBetModule || !window.AutoBetModule.Ins || window.AutoBetModule.Ins.IsRunning !== false) return false;
      if (shell.GetGameWindowCount() !== 1) return false;
      const entered = shell.GetEnteredTableIDList();
      if (!Array.isArray(entered) || entered.length !== 1 || entered[0] !== expectedCurrent) return false;
      const tables = tableStore(appData);
      if (idleProofUsed && tablesAbsent(tables)) {
        return appData.GetBetSN(expectedCurrent) === null &&
            currentObserver.qaIdleProof(nonce, handler, expectedCurrent, observedAt) === true;
      }
      return checkTables(appData, tables) === null;
    }

    function onPageHide(event) {
      disarm();
      let outcome = 'skipped';
      try {
        if (stillSafe(event)) {
          shell.RemoveTableID(expectedCurrent);
          outcome = 'cleared';
        }
      } catch (error) {
        outcome = 'skipped';
      }
      try {
        window.webkit.messageHandlers.jixReader.postMessage({channel: 'jix:t9-reload-cleanup', nonce: nonce, outcome: outcome});
      } catch (error) {
        // Nothing inside the program acts on this report.
      }
    }

    function disarm() {
      window.removeEventListener('pagehide', onPageHide, true);
      if (timer !== null) clearTimeout(timer);
      timer = null;
    }

    // Capture phase: before the reader's own page-hide clean-up forgets the handler.
    window.addEventListener('pagehide', onPageHide, {capture: true, once: true});
    timer = setTimeout(disarm, Math.max(0, expiresAt - Date.now()));
    return disarm;
  }

  try {
    if (!Number.isSafeInteger(expiresAt) || expiresAt <= now || expiresAt - now > MAX_AHEAD_MS) return blocked('expired');
    if (!supported() || typeof nonce !== 'string' || !NONCE.test(nonce)) return blocked('version');
    if (document.visibilityState !== 'visible') return blocked('not-visible');

    const observer = window.__gameCompanionT9ObserverV1;
    const handler = observer && typeof observer.qaHandler === 'function' ? observer.qaHandler(nonce) : null;
    if (!handler) return blocked('handler');
    if (typeof handler.IsConnected !== 'boolean') return blocked('connection-unknown');
    if (handler.IsConnected) {
      // A connection with recent traffic is left alone.
      const gap = handler.LastMessageGap;
      if (typeof gap !== 'number' || !Number.isFinite(gap) || gap < MIN_MESSAGE_GAP) return blocked('still-connected');
    }

    const opened = handler.IsCorGameOpened;
    if (opened !== true && opened !== false) return blocked('game-not-open', 'unknown-open');
    const closed = opened === false;
    if (closed && allowReload !== true) return blocked('closed-wait');
    if (closed && !(Number.isSafeInteger(observedAt) && observedAt > 0 && now - observedAt >= MIN_OUTAGE_MS)) {
      return blocked('game-not-open', 'outage-age');
    }

    if (typeof handler.IsReconnectingNow !== 'boolean') return blocked('game-state');
    const useReload = closed || (handler.IsReconnectingNow && allowReload === true);
    if (!useReload && handler.IsReconnectingNow) return blocked('reconnecting');
    const reload = window.RecoveryReload;
    if (useReload && !(reload && reload.IsReloadInFlight === false && typeof reload.Request === 'function')) {
      return blocked('reload-unavailable');
    }

    const gameReason = closed ? 'game-not-open' : 'game-state';
    const appData = handler.AppData;
    const baccarat = window.GameType ? window.GameType.Baccarat : undefined;
    if (!Number.isSafeInteger(baccarat)) return blocked(gameReason, 'game-type');
    if (!appData || appData.CurGameType !== baccarat) return blocked(gameReason, 'current-game');
    if (!isTableID(expectedCurrent)) return blocked(gameReason, 'expected-table');
    if (appData.CurTableID !== expectedCurrent) return blocked(gameReason, 'current-table');
    if (!appData.IsOnRoomUI || appData.IsOnRoomUI.GetValue() !== false) return blocked(gameReason, 'room-ui');
    const autoBet = window.AutoBetModule ? window.AutoBetModule.Ins : undefined;
    if (!autoBet || autoBet.IsRunning !== false) return blocked(gameReason, 'auto-state');
    if (typeof appData.GetBetSN !== 'function' || typeof handler.RequestRecoveryReconnect !== 'function') {
      return blocked(gameReason, 'adapter');
    }

    // When the closed client has dropped its table data, only the reader's own observation can
    // show that the table is idle.
    const tables = tableStore(appData);
    const idleCandidate = desktopFix === true && closed && tablesAbsent(tables);
    let idleProofUsed = false;
    let idleDiagnostic = null;
    if (idleCandidate) {
      if (typeof observer.qaIdleProof !== 'function') {
        idleDiagnostic = 'idle-unavailable';
      } else {
        try {
          idleProofUsed = appData.GetBetSN(expectedCurrent) === null &&
              observer.qaIdleProof(nonce, handler, expectedCurrent, observedAt) === true;
          if (!idleProofUsed) {
            const word = observer.qaIdleReason(nonce, handler, expectedCurrent, observedAt);
            idleDiagnostic = IDLE_REASONS.includes(word) ? 'idle-' + word : 'tables-missing';
          }
        } catch (error) {
          idleProofUsed = false;
          idleDiagnostic = 'idle-error';
        }
      }
    }
    if (!idleProofUsed) {
      const problem = checkTables(appData, tables);
      if (problem) {
        if (problem.kind === 'pending' || problem.kind === 'chips') return blocked(problem.kind);
        const diagnostic = idleCandidate && idleDiagnostic ? idleDiagnostic : problem.diagnostic;
        return blocked(closed ? 'game-not-open' : 'tables', diagnostic);
      }
    }

    // Each closed-game outage is tried once per page.
    const lastClosed = window.__jixT9ClosedRecoveryQA;
    if (closed && lastClosed && lastClosed.nonce === nonce && lastClosed.observedAt === observedAt &&
        lastClosed.current === expectedCurrent) {
      return blocked('game-not-open', 'duplicate');
    }
    const lastAttempt = window.__jixT9RecoveryQALastAttempt;
    if (typeof lastAttempt === 'number' && now - lastAttempt < THROTTLE_MS) return blocked('throttled');

    window.__jixT9RecoveryQALastAttempt = now;
    if (closed) window.__jixT9ClosedRecoveryQA = {nonce: nonce, observedAt: observedAt, current: expectedCurrent};

    const trace = useReload ? buildTrace(handler) : null;
    let disarm = null;
    try {
      if (useReload && desktopFix === true && trace.platform === 'desktop') {
        disarm = armDesktopCleanup(handler, appData, reload, observer, idleProofUsed);
      }
      const started = useReload ? reload.Request(REASON_TEXT, false) : handler.RequestRecoveryReconnect(REASON_TEXT);
      if (started !== true && disarm) disarm();
      const answer = {state: started === true ? 'started' : 'blocked', reason: useReload ? 'reload' : 'reconnect'};
      if (idleProofUsed) answer.diagnostic = 'idle-proof';
      if (trace) answer.trace = trace;
      return answer;
    } catch (error) {
      if (disarm) disarm();
      return {state: 'uncertain'};
    }
  } catch (error) {
    return {state: 'uncertain'};
  }
}
