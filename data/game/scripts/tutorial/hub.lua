-- The tutorials: the standard city with no objective and no rivals. The
-- lesson's number is stored with the level's id; its steps are in
-- lessons.lua. The level's opening message names the lesson, then the steps
-- follow one by one; after the last one the level ends as won, which ticks
-- the lesson in the list and returns there.
C_RunScript("scripts\\tutorial\\lessons.lua")

LessonNumber = Game.GetObjectiveTarget()
Lesson = Tutorials[LessonNumber]
Steps = Lessons[LessonNumber] or {}
LevelObjective = OBJECTIVE_NONE
LevelTarget = 0

-- The step on screen (0 before the first, past the last when done) and the
-- prompt ids: one per step, and the closing one.
Step = 0
StepPrompt = 100
DonePrompt = 99
-- Where the messages stand (moved from the middle of the screen, which lies
-- between the statistics panel and the selection panel). A step's message
-- stands clear of what the step asks the player to touch: at the left edge,
-- over the statistics panel, by default, which leaves the middle of the
-- screen free, where the camera puts a picked block and its lots, and the
-- business panel's columns of arrows; right of the statistics panel, in the
-- middle, where the step is about that panel; in the middle of the auction
-- room, above its bid buttons; at the top, between the navigator and the
-- time panel, where the business panel fills the lower half of the screen
-- and the step is about all of it, its OK among the rest; at the right
-- edge, over the selection panel, where what the step opens (the card)
-- takes the middle of the screen.
Places = { centre = { 0, 0 }, left = { -182, 42 }, right = { 0, 0 }, top = { 0, -116 }, east = { 220, 42 } }

function Contains(list, value)
  for i = 1, #list do
    if list[i] == value then return true end
  end
  return false
end

function SwitchControls(list, on)
  if list == nil then return end
  for i = 1, #list do
    if on then Interface.EnableControl(list[i]) else Interface.DisableControl(list[i]) end
  end
end

function ShowStep()
  local s = Steps[Step]
  if s == nil then
    Interface.EnableAllControls()
    -- After the last lesson there is no next one to choose.
    Interface.CreatePrompt(3750, LessonNumber == #Tutorials and 3753 or 3751, DonePrompt, 0)
    Interface.PositionPrompt(Places.centre[1], Places.centre[2])
    return
  end
  SwitchControls(s.unlock, true)
  if s.start then s.start() end
  if s.act then
    local place = Places[s.place or "left"]
    Interface.CreateMessage(Lesson[2], s.act, StepPrompt + Step, 0)
    Interface.PositionPrompt(place[1], place[2])
    if s.arrow then Interface.AddArrow(s.arrow[1], s.arrow[2]) end
  else
    Interface.CreatePrompt(Lesson[2], s.say, StepPrompt + Step, 0)
    Interface.PositionPrompt(Places.centre[1], Places.centre[2])
  end
end

function NextStep()
  local s = Steps[Step]
  if s and s.act then Interface.DismissPrompt() end
  Step = Step + 1
  ShowStep()
end

function EVENT_LessonDone(argument)
  Game.End(1, 1)
  return 0
end

function EVENT_LevelOpening(argument)
  if Lesson then
    SwitchControls(Steps.locked, false)
    Interface.CreatePrompt(Lesson[2], Lesson[3], LevelPrompt, 0)
  end
  return 0
end

-- The lesson's opening message, a step's Continue, and the closing message.
function CATCHEVENT_InterfacePromptDismiss(id)
  if id == LevelPrompt and Step == 0 then
    Camera.SetCityView()
    NextStep()
  elseif id == DonePrompt then
    -- Ended from the next tick, not from inside the prompt's closing.
    C_TriggerEvent("LessonDone", 1, 0)
  elseif Steps[Step] and Steps[Step].say and id == StepPrompt + Step then
    NextStep()
  end
end

-- What the player did, by the interface's control ids and the game's
-- action events.
function CATCHEVENT_TutorialEvent(event)
  local s = Steps[Step]
  if not (s and s.act) then return end
  if Contains(s.wait, event) then return NextStep() end
  FollowArrow(s, event)
end

-- The step's arrow moved on to the place the event leads to.
function FollowArrow(s, event)
  if s.follow == nil then return end
  for i = 1, #s.follow do
    local entry = s.follow[i]
    if Contains(entry[1], event) then
      Interface.AddArrow(entry[2][1], entry[2][2])
      return
    end
  end
end

function CATCHEVENT_Picked3D(code)
  CATCHEVENT_TutorialEvent(PICKED_IN_CITY)
end
