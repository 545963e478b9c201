// Placeholder until the real reader arrives: the room adapters of the room reader; posts nothing.
