"""The scene generator, one module a kind of content: `common` (paths and small builders),
`weapons`, `mission` (themes, characters, buildings), `props`, `surfaces`, `levels`, `menus`,
`hud` and `gameplay`. `scripts/make-scenes.py` runs it."""
