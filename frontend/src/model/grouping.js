// Grouping and ungrouping. A group member keeps its outer style and is
// placed by `groupStyle`, its box in percent of the group's box; it is
// drawn turned by its own rotation inside the group's.
import { boundingBox, centreOf, mod360, rotatePoint, unionBox } from './boxes.js'

const isGroup = (c) => c.component === 'KaGroup'

// A member taken out of its group, placed where it is drawn: same centre on
// screen, its share of the group's size, both rotations combined.
export function freedMember(member, group) {
  const g = group.style
  const p = member.groupStyle
  const width = (p.width / 100) * g.width
  const height = (p.height / 100) * g.height
  const local = { x: g.left + (p.left / 100) * g.width + width / 2, y: g.top + (p.top / 100) * g.height + height / 2 }
  const c = rotatePoint(local, centreOf(g), g.rotate || 0)
  return {
    ...member,
    style: {
      ...member.style,
      left: c.x - width / 2,
      top: c.y - height / 2,
      width,
      height,
      rotate: mod360((member.style.rotate || 0) + (g.rotate || 0)),
    },
  }
}

// The page's components after grouping those of `ids` into `group` (a new
// group record); selected groups give up their members to the new one.
export function grouped(components, ids, group) {
  const chosen = ids.map((id) => components.find((c) => c.id === id)).filter(Boolean)
  const collected = chosen.flatMap((c) => (isGroup(c) ? c.components.map((m) => freedMember(m, c)) : [c]))
  const box = unionBox(collected.map((c) => boundingBox(c.style)))
  const members = collected.map((c) => ({
    ...c,
    groupStyle: {
      width: (c.style.width / box.width) * 100,
      height: (c.style.height / box.height) * 100,
      top: ((c.style.top - box.top) / box.height) * 100,
      left: ((c.style.left - box.left) / box.width) * 100,
    },
  }))
  const made = { ...group, style: { ...group.style, ...box }, components: members }
  const taken = new Set(chosen.map((c) => c.id))
  return [...components.filter((c) => !taken.has(c.id)), made]
}

// The page's components with group `id` replaced by its freed members.
export function ungrouped(components, id) {
  const at = components.findIndex((c) => c.id === id)
  if (at < 0 || !isGroup(components[at])) return components
  const group = components[at]
  const next = [...components]
  next.splice(at, 1, ...group.components.map((m) => freedMember(m, group)))
  return next
}
