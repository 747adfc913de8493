-- The sandbox, and the network game on the open city: the starting city as
-- it stands, played freely with no objective until the players leave it.
-- Both levels' folder: each plays its own row of levels.lua (the number
-- stored with its id), and so opens with its own title and words; a level
-- registered without one (the program's own free play) is the sandbox.
local id = Game.GetObjectiveTarget()
if id ~= 300001 then id = 400002 end
PlayLevel(id)
