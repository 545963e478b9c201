function installJixT9StageQANavigator(nonce) {
  'use strict';
  const STAGE_ORIGIN = 'https://' + @T9_HOST@;
  const NONCE = /^[a-f0-9]{48}$/;
  const REQUEST_ID = /^[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12}$/;
  const ROUND = /^[0-9]{1,18}$/;
  const ZERO_AMOUNT = /^0+(?:\.0+)?$/;
  const BACCARAT = 80001;
  const MAX_REMEMBERED_IDS = 128;
  const MAX_AHEAD_MS = 10000;
  const POLLS = 30;
  const POLL_MS = 100;
  const MAX_PANEL_ENTRIES = 12;
  const CLOSED_STATUSES = [102, 104, 105, 109];
  // The client's own names for a table entry's fields.
  const FIELD = {table: 'tableId', type: 'gameType', round: 'roundId', status: 'gameStatus'};

  function supported() {
    try {
      return window.top === window && location.origin === STAGE_ORIGIN && location.pathname === '/';
    } catch (error) {
      return false;
    }
  }

  if (!supported() || typeof nonce !== 'string' || !NONCE.test(nonce)) return false;
  if (window.__jixT9StageQANavigatorV2) {
    // A navigator belongs to the first nonce of the page load.
    try {
      return window.__jixT9StageQANavigatorV2.matches(nonce) === true;
    } catch (error) {
      return false;
    }
  }

  const boundNonce = nonce;
  const usedIDs = [];
  let running = false;

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const isPlainObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value) &&
      (Object.getPrototypeOf(value) === Object.prototype || Object.getPrototypeOf(value) === null);
  const isEmptyArray = (value) => Array.isArray(value) && value.length === 0;
  const isTableID = (value) => Number.isSafeInteger(value) && value >= 1;

  function roomRoot() {
    const found = document.querySelectorAll('main.game__room.game-view');
    return found.length === 1 ? found[0] : null;
  }

  function isEntryOn(entry, table) {
    return entry !== null && typeof entry === 'object' && Number(entry[FIELD.table]) === table &&
        Number(entry[FIELD.type]) === BACCARAT;
  }

  function isOnTable(list, table) {
    if (Array.isArray(list)) return list.length > 0 && list.every((entry) => isEntryOn(entry, table));
    return isEntryOn(list, table);
  }

  function isEmptyPanel(panel) {
    if (!isPlainObject(panel)) return false;
    const keys = Object.keys(panel);
    if (keys.length === 0) return true;
    if (keys.length !== 3 || !['banker', 'player', 'tie'].every((key) => keys.includes(key))) return false;
    return keys.every((key) => {
      const entries = panel[key];
      return Array.isArray(entries) && entries.length <= MAX_PANEL_ENTRIES && entries.every((entry) =>
          entry !== null && typeof entry === 'object' && entry.Amount === 0 &&
          typeof entry.amountMoney === 'string' && (entry.amountMoney === '' || ZERO_AMOUNT.test(entry.amountMoney)));
    });
  }

  function isIdle(game) {
    const auto = game.autoBetDataList;
    return game.isAuto === false && game.stopAuto === true && game.totalMoney === 0 && isEmptyArray(game.betData) &&
        game.submitIndex === 0 && game.isCheckOrderNumber === false && isEmptyArray(game.orderCheckData) &&
        isEmptyArray(game.remakeChipData) && isEmptyPanel(game.newPlaceBetData) &&
        isEmptyPanel(game.nowPlaceBetData) && auto !== null && typeof auto === 'object' &&
        auto.IsRunning_Auto === false && auto.IsRunning_Follow === false && auto.IsRunning_Multi === false;
  }

  function targetIsOpen(tableList, command) {
    const matches = tableList.filter((entry) => isEntryOn(entry, command.target));
    if (matches.length !== 1) return false;
    const entry = matches[0];
    const status = Number(entry[FIELD.status]);
    return String(entry[FIELD.round]) === command.round && Number.isFinite(status) && !CLOSED_STATUSES.includes(status);
  }

  // Answers why the page may not be operated now, or nothing.
  function gate(start, command) {
    if (!supported()) return 'current-changed';
    const root = roomRoot();
    if (!root || root !== start.root) return 'current-changed';
    const game = root.__vue__;
    if (!game || game !== start.game) return 'current-changed';
    const ws = game.$store && game.$store.state ? game.$store.state.ws : undefined;
    if (!ws) return 'current-changed';
    if (!isOnTable(game.gameList, command.current) || !isOnTable(ws.nowGameList, command.current)) {
      return 'current-changed';
    }
    if (!Array.isArray(ws.tableList)) return 'current-changed';
    if (!isIdle(game)) return 'busy';
    if (!targetIsOpen(ws.tableList, command)) return 'target-changed';
    return null;
  }

  function validCommand(command) {
    const now = Date.now();
    return supported() && command.nonce === boundNonce && isTableID(command.current) &&
        isTableID(command.target) && command.target !== command.current && typeof command.round === 'string' &&
        ROUND.test(command.round) && Number.isSafeInteger(command.expiresAt) && command.expiresAt > now &&
        command.expiresAt - now <= MAX_AHEAD_MS;
  }

  function panelIsOpen(game) {
    return game.isOpenMultiTableWindow === true;
  }

  // Closes the panel this execution opened, but only on the same room and game.
  function closeOwnPanel(start) {
    const root = roomRoot();
    if (!root || root !== start.root || root.__vue__ !== start.game || !panelIsOpen(start.game)) return;
    const close = root.querySelector('.game__multiTable--close');
    if (close) close.click();
  }

  async function navigate(command) {
    if (!validCommand(command)) return {state: 'blocked', reason: 'invalid'};
    const root = roomRoot();
    const start = {root: root, game: root ? root.__vue__ : undefined};
    const refused = gate(start, command);
    if (refused) return {state: 'blocked', reason: refused};
    if (panelIsOpen(start.game)) return {state: 'blocked', reason: 'panel-open'};
    const panelButton = root.querySelector('.chip__left--multiview');
    if (!panelButton) return {state: 'blocked', reason: 'unsupported'};
    panelButton.click();

    let stop = null;
    for (let poll = 0; poll < POLLS && !stop; poll += 1) {
      await sleep(POLL_MS);
      if (Date.now() >= command.expiresAt) {
        stop = 'expired';
        break;
      }
      stop = gate(start, command);
      if (stop) break;
      if (!panelIsOpen(start.game)) continue;
      const tiles = Array.from(root.querySelectorAll('.game__multiTable .game[data-table-id][data-game-type]'))
          .filter((tile) => tile.getAttribute('data-table-id') === String(command.target) &&
              tile.getAttribute('data-game-type') === String(BACCARAT));
      if (tiles.length !== 1) continue;
      const icon = tiles[0].querySelector('.game__header--goroom');
      const tileModel = tiles[0].__vue__;
      if (!icon || !tileModel || tileModel.isInGameRoomSwitchable !== true) {
        stop = 'unsupported';
        break;
      }
      stop = gate(start, command);
      if (stop) break;
      if (Date.now() >= command.expiresAt) {
        stop = 'expired';
        break;
      }
      icon.click();
      return {state: 'sent'};
    }
    closeOwnPanel(start);
    return {state: 'blocked', reason: stop || 'not-visible'};
  }

  async function execute(command) {
    let id;
    try {
      id = command !== null && typeof command === 'object' ? command.requestID : undefined;
    } catch (error) {
      id = undefined;
    }
    if (typeof id !== 'string' || !REQUEST_ID.test(id) || usedIDs.includes(id) || running) {
      return {state: 'blocked', reason: 'duplicate'};
    }
    usedIDs.push(id);
    if (usedIDs.length > MAX_REMEMBERED_IDS) usedIDs.shift();
    running = true;
    try {
      return await navigate(command);
    } catch (error) {
      return {state: 'uncertain'};
    } finally {
      running = false;
    }
  }

  Object.defineProperty(window, '__jixT9StageQANavigatorV2', {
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
