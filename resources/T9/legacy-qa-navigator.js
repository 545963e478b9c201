function installJixT9LegacyQANavigator(nonce) {
  'use strict';
  const LEGACY_ORIGIN = 'https://' + @T9_HOST@;
  const TABLE_PATHS = ['/VideoBaccarat/index.html', '/VideoBaccarat/index_Mobile.html', '//VideoBaccarat/index_Mobile.html'];
  const CLIENT_VERSION = '3.10392915';
  const NONCE = /^[a-f0-9]{48}$/;
  const REQUEST_ID = /^[a-f0-9-]{36}$/;
  const ROUND = /^[0-9]{1,18}$/;
  const MAX_REQUESTS = 512;
  const MAX_AHEAD_MS = 10000;
  const MIN_TABLES = 2;
  const MAX_TABLES = 1000;
  const TARGET_STATES = [0, 100, 101, 103, 106, 107, 108, 110, 112];
  const CURRENT_STATES = [100, 101, 103, 104, 106, 107, 108, 110, 112];
  const BET_STORES = ['GeneralSelfBetData', 'EventSelfBetData', 'RoomSelfBetData', 'GeneralTempBetData',
    'EventTempBetData', 'RoomTempBetData'];

  function supported() {
    try {
      return location.origin === LEGACY_ORIGIN && TABLE_PATHS.includes(location.pathname) && !!window.AppMain &&
          window.AppMain.CLIENT_VERSION === CLIENT_VERSION;
    } catch (error) {
      return false;
    }
  }

  if (!supported() || typeof nonce !== 'string' || !NONCE.test(nonce)) return false;
  if (window.__jixT9LegacyQANavigatorV1) {
    // A navigator belongs to the first nonce of the page load.
    try {
      return window.__jixT9LegacyQANavigatorV1.matches(nonce) === true;
    } catch (error) {
      return false;
    }
  }

  const boundNonce = nonce;
  // Ids are never forgotten, so a page load accepts at most MAX_REQUESTS commands.
  const usedIDs = new Set();
  let running = false;

  const isTableID = (value) => Number.isSafeInteger(value) && value >= 1;

  function sameRound(value, round) {
    return (typeof value === 'string' && value === round) || (Number.isSafeInteger(value) && String(value) === round);
  }

  function validCommand(command) {
    const now = Date.now();
    return command.nonce === boundNonce && isTableID(command.current) && isTableID(command.target) &&
        command.target !== command.current && typeof command.round === 'string' && ROUND.test(command.round) &&
        Number.isSafeInteger(command.expiresAt) && command.expiresAt > now && command.expiresAt - now <= MAX_AHEAD_MS;
  }

  function tablesAreIdle(appData, tables, command) {
    const keys = tables ? tables.Keys : undefined;
    if (!Array.isArray(keys) || keys.length < MIN_TABLES || keys.length > MAX_TABLES) return false;
    if (typeof tables.GetValueByKey !== 'function') return false;
    const seen = new Set();
    for (const key of keys) {
      if (!isTableID(key) || seen.has(key)) return false;
      seen.add(key);
    }
    if (!seen.has(command.current) || !seen.has(command.target)) return false;
    for (const key of keys) {
      const table = tables.GetValueByKey(key);
      if (!table || table.TableID !== key) return false;
      if (appData.GetBetSN(key) !== null) return false;
      for (const store of BET_STORES) {
        if (!table[store] || table[store].GetTableTotalBetMoney() !== 0) return false;
      }
    }
    return true;
  }

  function gate(command) {
    if (!supported() || document.visibilityState !== 'visible') return 'blocked';
    const observer = window.__gameCompanionT9ObserverV1;
    const handler = observer ? observer.qaHandler(boundNonce) : null;
    if (!handler || handler.IsConnected !== true || handler.IsInTable !== true) return 'blocked';
    const appData = handler.AppData;
    const baccarat = window.GameType ? window.GameType.Baccarat : undefined;
    if (!appData || !Number.isSafeInteger(baccarat) || appData.CurGameType !== baccarat) return 'blocked';
    if (appData.CurTableID !== command.current) return 'blocked';
    if (observer.qaVisibleTable(boundNonce, handler) !== command.current) return 'blocked';
    if (!appData.IsOnRoomUI || appData.IsOnRoomUI.GetValue() !== false) return 'blocked';
    const autoBet = window.AutoBetModule && window.AutoBetModule.Ins;
    if (!autoBet || autoBet.IsRunning !== false) return 'blocked';
    if (typeof appData.GetBetSN !== 'function' || !window.SendTool || typeof window.SendTool.SendData !== 'function') {
      return 'blocked';
    }
    const game = appData.GetGameData('Baccarat');
    const tables = game ? game.Tables : undefined;
    if (!tablesAreIdle(appData, tables, command)) return 'blocked';
    const target = tables.GetValueByKey(command.target);
    if (target.IsBChainTable !== false || target.IsLive2ndTable !== false || target.BindRoomID !== -1) return 'blocked';
    if (!sameRound(target.RoundID.GetValue(), command.round)) return 'blocked';
    if (!TARGET_STATES.includes(target.CurState.GetValue())) return 'blocked';
    const current = tables.GetValueByKey(command.current);
    if (!CURRENT_STATES.includes(current.CurState.GetValue())) return 'blocked';
    return 'ready';
  }

  async function execute(command) {
    try {
      if (command === null || typeof command !== 'object' || command.nonce !== boundNonce) return {state: 'blocked'};
      const id = command.requestID;
      if (typeof id !== 'string' || !REQUEST_ID.test(id) || usedIDs.has(id) || usedIDs.size >= MAX_REQUESTS ||
          running || !validCommand(command)) {
        return {state: 'blocked'};
      }
      usedIDs.add(id);
    } catch (error) {
      return {state: 'blocked'};
    }
    running = true;
    try {
      if (Date.now() >= command.expiresAt) return {state: 'blocked'};
      if (gate(command) !== 'ready') return {state: 'blocked'};
      // In the same turn as the gate, so nothing the gate checked can change in between.
      window.SendTool.SendData('JoinTable', window.GameType.Baccarat, command.target, -1);
      return {state: 'sent'};
    } catch (error) {
      return {state: 'uncertain'};
    } finally {
      running = false;
    }
  }

  Object.defineProperty(window, '__jixT9LegacyQANavigatorV1', {
    value: Object.freeze({
      matches: (value) => value === boundNonce,
      execute: execute,
    }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
  return true;
}
