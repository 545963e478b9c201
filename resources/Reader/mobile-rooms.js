// Placeholder until the real reader arrives: creates its page object and posts nothing.
{
  const reader = { stop() { if (window.__jixMobileRoomsV1 === reader) delete window.__jixMobileRoomsV1; } };
  window.__jixMobileRoomsV1 = reader;
}
