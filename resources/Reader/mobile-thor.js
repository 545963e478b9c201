// The Power-of-Thor site reader. In the main frame of the fixed Thor site's game page it tells the
// session, on "jix:mobile-thor" (adapter version 1), whether it has found the game's display. It
// carries no values (that site's messages never do) and never claims a settlement or a room
// history. It posts nothing until it finds the site's game client, then on every change and at
// least every two seconds.
{
  // ---- Reading adapter: everything this reader knows about the Thor site's game client -----------
  const THOR_SITE_ADAPTER = {
    // The global name under which the site's game client keeps its state.
    client: 'thorSiteClient',
    // The path of the site's game page; elsewhere on the site the reader stays idle.
    gamePath: /^\/Web\/SlotGame[0-9]{1,2}$/,
    // The display object of the client; it is found once it shows a balance.
    hud: 'hud',
    balance: 'balance',
  };

  // ---- Limits ---------------------------------------------------------------------------------
  const CHANNEL = 'jix:mobile-thor';
  const ADAPTER_VERSION = 1;
  const GAME = 'PowerOfThor';  // the only game the fixed site serves
  const TICK_MS = 1000;        // only the display's presence is reported
  const KEEPALIVE_MS = 2000;   // the display counts as gone after 4 s of silence
  const PAGE_NAME = '__jixMobileThorV1';
  const {read, randomID, poster} = jixReaderKit;

  const install = (reading) => {
    const frameID = `thor${randomID(12)}`;
    const post = poster(KEEPALIVE_MS, (packet) => packet);
    jixReaderKit.startReader(PAGE_NAME, {reading, tickMs: TICK_MS, tick: () => {
      const client = read(window, THOR_SITE_ADAPTER.client);
      if (!client || typeof client !== 'object') return;
      const balance = read(read(client, THOR_SITE_ADAPTER.hud), THOR_SITE_ADAPTER.balance);
      post({channel: CHANNEL, adapterVersion: ADAPTER_VERSION, nonce: jixNonce, frameID, game: GAME,
        readerReady: jixSlotLedger.amount(balance) !== null, settlementVerified: false, roomHistoryAvailable: false},
      Date.now());
    }});
  };

  try {
    // A page the catalogue names as an RSG game page has its own display reader, whose messages
    // the session takes only after verifying the game's public script.
    install(window.top === window && THOR_SITE_ADAPTER.gamePath.test(location.pathname) &&
      jixSlotProfiles.fromUrl(location.href) === null);
  } catch (error) {
    // Never into the page.
  }
}
