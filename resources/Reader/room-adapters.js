// What the room reader knows about the ATG game client's room lobby. Correct these entries, and
// nothing in mobile-rooms, when the client changes its names. Nothing here reads the page: the
// room reader does, through these names.
const jixRoomAdapters = Object.freeze({
  atg: Object.freeze({
    // The global name under which the game client keeps its state, and its version text.
    client: 'atgClient',
    version: 'version',
    // The client's lobby service and its request sender, called as sender(method, params); it
    // answers with a promise of {code, data}. The reader sends only the two read requests below.
    lobby: 'lobby',
    sender: 'request',
    listMethod: 'getSlotTables',
    detailMethod: 'getSlotTableDetail',
    // The request parameters: the list's page (from 1) and page size, and the room of a detail.
    pageParam: 'page',
    pageSizeParam: 'pageSize',
    roomParam: 'roomId',
    // The answer: its status code (0 is success) and data object.
    code: 'code',
    data: 'data',
    okCode: 0,
    // Status codes the client uses for a busy server, an ended login and too many requests.
    busyCodes: Object.freeze([503]),
    authCodes: Object.freeze([401, 403]),
    rateCodes: Object.freeze([429]),
    // A list answer: the number of rooms, of pages, and the page's rows.
    total: 'total',
    pages: 'pages',
    list: 'list',
    // A list row or a detail: the room number and today's bet and win, in currency units.
    roomId: 'roomId',
    todayBet: 'todayBet',
    todayWin: 'todayWin',
    // A detail only: the bet and win of the provider's longer window, the label the game shows
    // beside that figure (its own words for the window, such as "近30天"), and the spins since
    // the room last gave free games.
    windowBet: 'bet',
    windowWin: 'win',
    windowLabel: 'periodLabel',
    freeGap: 'freeGap',
  }),
});
