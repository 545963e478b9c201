async function tryJixT9LegacyQAVideo(nonce, expectedCurrent, expiresAt) {
  'use strict';
  const LEGACY_ORIGIN = 'https://' + @T9_HOST@;
  const TABLE_PATHS = ['/VideoBaccarat/index.html', '/VideoBaccarat/index_Mobile.html', '//VideoBaccarat/index_Mobile.html'];
  const CLIENT_VERSION = '3.10392915';
  const NONCE = /^[a-f0-9]{48}$/;
  const MAX_AHEAD_MS = 10000;
  const POLLS = 8;
  const POLL_MS = 250;
  const MIN_ADVANCE_SECONDS = 0.05;
  const HAVE_CURRENT_DATA = 2;

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const blockedAfterTouch = (reason) => ({state: 'blocked', reason, touched: true});

  function pageUsable() {
    try {
      return document.visibilityState === 'visible' && location.origin === LEGACY_ORIGIN &&
          TABLE_PATHS.includes(location.pathname) && !!window.AppMain && window.AppMain.CLIENT_VERSION === CLIENT_VERSION;
    } catch (error) {
      return false;
    }
  }

  function currentHandler() {
    const observer = window.__gameCompanionT9ObserverV1;
    return observer && typeof observer.qaHandler === 'function' ? observer.qaHandler(nonce) : null;
  }

  function gameValid(handler, appData) {
    if (!handler || currentHandler() !== handler || handler.AppData !== appData || !appData) return false;
    const baccarat = window.GameType ? window.GameType.Baccarat : undefined;
    return handler.IsConnected === true && handler.IsInTable === true && handler.IsReconnectingNow === false &&
        Number.isSafeInteger(baccarat) && appData.CurGameType === baccarat && appData.CurTableID === expectedCurrent;
  }

  function currentPlayer() {
    return window.IngameVideoPlayer ? window.IngameVideoPlayer.Instance : undefined;
  }

  function playingVideos() {
    return Array.from(document.querySelectorAll('video')).filter((video) => !video.paused &&
        video.readyState >= HAVE_CURRENT_DATA && video.videoWidth > 0 && Number.isFinite(video.currentTime));
  }

  try {
    const now = Date.now();
    if (!pageUsable() || typeof nonce !== 'string' || !NONCE.test(nonce) || !Number.isSafeInteger(expiresAt) ||
        now >= expiresAt || expiresAt - now > MAX_AHEAD_MS) {
      return {state: 'blocked', reason: 'context'};
    }
    const handler = currentHandler();
    const appData = handler ? handler.AppData : undefined;
    if (!gameValid(handler, appData)) return {state: 'blocked', reason: 'game-state'};

    const player = currentPlayer();
    if (player && player.IsClicked === true) return {state: 'already', reason: 'already-open'};
    if (!player || player.IsClicked !== false || typeof player.CallJsFunction !== 'function' ||
        typeof player.OnClickEvent !== 'function') {
      return {state: 'blocked', reason: 'video-unavailable'};
    }

    const baseline = new Map();
    for (const video of playingVideos()) baseline.set(video, video.currentTime);

    const played = player.CallJsFunction('TouchPlay');
    if (played && typeof played.then === 'function') played.then(undefined, () => {});

    for (let poll = 0; poll < POLLS; poll += 1) {
      await sleep(POLL_MS);
      if (!pageUsable() || Date.now() >= expiresAt || !gameValid(handler, appData) || currentPlayer() !== player) {
        return blockedAfterTouch('context');
      }
      for (const [video, start] of baseline) {
        if (Number.isFinite(video.currentTime) && video.currentTime - start > MIN_ADVANCE_SECONDS) {
          player.OnClickEvent();
          return {state: 'started', reason: 'video-advancing'};
        }
      }
      for (const video of playingVideos()) {
        if (!baseline.has(video)) baseline.set(video, video.currentTime);
      }
    }
    return blockedAfterTouch('video-unverified');
  } catch (error) {
    return {state: 'uncertain', reason: 'video-error'};
  }
}
