// The CSS of a component's frame: its box (in screen pixels) and the outer
// style it is drawn with, rotated, with background, stacking, borders,
// radii and opacity.
export function frameStyle(s, box) {
  return {
    position: 'absolute',
    left: `${box.left}px`,
    top: `${box.top}px`,
    width: `${box.width}px`,
    height: `${box.height}px`,
    // An unturned frame has no transform: each transform is one more node
    // the compositor goes through on every frame of a drag.
    transform: s.rotate ? `rotate(${s.rotate}deg)` : 'none',
    backgroundColor: s.backgroundColor,
    zIndex: s.zIndex,
    opacity: s.opacity,
    borderTop: `${s.borderTopWidth} ${s.borderTopStyle} ${s.borderTopColor}`,
    borderBottom: `${s.borderBottomWidth} ${s.borderBottomStyle} ${s.borderBottomColor}`,
    borderLeft: `${s.borderLeftWidth} ${s.borderLeftStyle} ${s.borderLeftColor}`,
    borderRight: `${s.borderRightWidth} ${s.borderRightStyle} ${s.borderRightColor}`,
    borderTopLeftRadius: s.borderTopLeftRadius,
    borderTopRightRadius: s.borderTopRightRadius,
    borderBottomLeftRadius: s.borderBottomLeftRadius,
    borderBottomRightRadius: s.borderBottomRightRadius,
  }
}
